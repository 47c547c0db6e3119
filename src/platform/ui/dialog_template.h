// A dialog template: the controls of one dialog with their numeric ids, kinds, texts and
// positions, declared as data in the subsystem that owns the dialog. The Qt host builds a
// QDialog from it; the scripted test host only needs the ids.
//
// Geometry is in dialog units as the templates were drawn (x, y, width, height); the host
// scales them by its font (horizontal unit = average char width / 4, vertical = height / 8).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace orvo {

enum class ControlKind : std::uint8_t {
  kStatic,     // label
  kGroupBox,   // frame with caption
  kEdit,       // single-line edit
  kMultiEdit,  // multi-line edit
  kPushButton,
  kDefaultButton,
  kCheckBox,
  kRadioButton,
  kComboBox,  // drop-down list
  kListBox,
  kCalendar,   // month calendar
  kPicture,    // bitmap or icon, text names the resource
  kOwnerDraw,  // a button painted by the procedure (Canvas)
};

// Style bits a control may carry.
enum ControlStyle : std::uint32_t {
  kStyleNone = 0,
  kStyleNumber = 1u << 0,  // edit accepts digits only
  kStyleReadOnly = 1u << 1,
  kStylePassword = 1u << 2,
  kStyleCentre = 1u << 3,  // text centred
  kStyleRight = 1u << 4,   // text right-aligned
  kStyleDisabled = 1u << 5,
  kStyleHidden = 1u << 6,
  kStyleLargeFont = 1u << 7,  // shown in the large amount font
  kStyleSorted = 1u << 8,     // list or combo kept sorted
  kStyleVScroll = 1u << 9,
  kStyleGroupStart = 1u << 10,  // first radio button of a group
};

struct Control {
  ControlKind kind = ControlKind::kStatic;
  int id = -1;       // -1 for labels nobody addresses
  std::string text;  // UTF-8 caption or initial text
  int x = 0, y = 0, w = 0, h = 0;
  std::uint32_t style = kStyleNone;
  int limit = 0;  // edit: maximum characters (0 = none)
};

// A control of a dialog template, as the templates list them: kind, id, text, place and size.
inline Control Ctl(ControlKind kind, int id, std::string text, int x, int y, int w, int h,
                   std::uint32_t style = kStyleNone, int limit = 0) {
  return Control{kind, id, std::move(text), x, y, w, h, style, limit};
}

struct DialogTemplate {
  std::string name;   // resource name ("CashBox") or number as text ("817")
  std::string title;  // UTF-8 caption
  int w = 0, h = 0;   // client size in dialog units
  std::vector<Control> controls;
  int fontPoints = 8;  // the template's font size
  std::string font{};  // the template's font face; empty = the host's dialog font
  bool noCloseBox = false;
};

}  // namespace orvo
