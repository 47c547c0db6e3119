// The pole display configuration dialog.
#include "peripherals/pole_config_dialog.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/base/cp1252.h"

namespace orvo {
namespace {

// The row number is what is stored as portIndex, so rows may not be reordered without changing the
// meaning of saved settings.
constexpr const char* kPortRows[] = {"COM1", "COM2", "COM3", "COM4",
                                     "COM5", "COM6", "COM7", "COM8"};
// The rows must stay in step with kBauds in pole_display.cpp, which turns the stored index into
// the speed: row 3 is 1200 in both. 9600 comes first because index 0 is also the fallback there.
constexpr const char* kBaudRows[] = {"9600",   "300",    "600",   "1200",  "2400",
                                     "4800",   "14400",  "19200", "38400", "57600",
                                     "115200", "128000", "256000"};
// Same order as kParities in pole_display.cpp; the two lists below likewise match kDataBits and
// kStopBits.
constexpr const char* kParityRows[] = {"No parity", "Even parity", "Odd parity"};
constexpr const char* kDataBitsRows[] = {"8", "4", "5", "6", "7"};
constexpr const char* kStopBitsRows[] = {"1", "1.5", "2"};

// Ties a combo box to the setting that holds its row, so loading and storing run over one table
// and cannot disagree.
struct ListField {
  int id;
  std::int32_t PoleSettings::*member;
};
constexpr ListField kLists[] = {
    {ppr4::kPort, &PoleSettings::portIndex},
    {ppr4::kBaud, &PoleSettings::baudIndex},
    {ppr4::kParity, &PoleSettings::parityIndex},
    {ppr4::kDataBits, &PoleSettings::dataBitsIndex},
    {ppr4::kStopBits, &PoleSettings::stopBitsIndex},
};
constexpr int kSlotIds[6] = {ppr4::kPassive, ppr4::kPrinterOn, ppr4::kPrinterOff,
                             ppr4::kClear,   ppr4::kCursor1,   ppr4::kCursor2};

// Taking the array by reference lets N be deduced, so a list gains a row without a count to
// update.
template <std::size_t N>
void Fill(Dialog& d, int id, const char* const (&rows)[N]) {
  for (const char* r : rows) d.addItem(id, r);
}

}  // namespace

const DialogTemplate& PoleConfigTemplate() {
  using K = ControlKind;
  // Built on the first call and kept for the rest of the run, so the returned reference stays
  // valid. The limit of 31 on the six text fields matches the cut made when they are stored.
  static const DialogTemplate tpl{
      "ppr4",
      "Pole display configuration",
      330,
      250,
      {
          {K::kCheckBox, ppr4::kUse, "Use", 10, 8, 60, 10},
          {K::kStatic, -1, "Port", 10, 24, 50, 9},
          {K::kComboBox, ppr4::kPort, "", 70, 22, 60, 80},
          {K::kStatic, -1, "Baud rate", 10, 40, 50, 9},
          {K::kComboBox, ppr4::kBaud, "", 70, 38, 60, 100},
          {K::kStatic, -1, "Parity", 10, 56, 50, 9},
          {K::kComboBox, ppr4::kParity, "", 70, 54, 60, 60},
          {K::kStatic, -1, "Data bits", 10, 72, 50, 9},
          {K::kComboBox, ppr4::kDataBits, "", 70, 70, 60, 60},
          {K::kStatic, -1, "Stop bits", 10, 88, 50, 9},
          {K::kComboBox, ppr4::kStopBits, "", 70, 86, 60, 60},
          {K::kStatic, -1, "Columns in line 1", 10, 104, 60, 9},
          {K::kEdit, ppr4::kColumns1, "", 70, 102, 30, 12, kStyleNumber, 9},
          {K::kStatic, -1, "Columns in line 2", 10, 120, 60, 9},
          {K::kEdit, ppr4::kColumns2, "", 70, 118, 30, 12, kStyleNumber, 9},
          {K::kStatic, -1, "Passive text", 145, 8, 80, 9},
          {K::kEdit, ppr4::kPassive, "", 230, 6, 90, 12, kStyleNone, 31},
          {K::kStatic, -1, "Switch printer on", 145, 24, 80, 9},
          {K::kEdit, ppr4::kPrinterOn, "", 230, 22, 90, 12, kStyleNone, 31},
          {K::kStatic, -1, "Switch printer off", 145, 40, 80, 9},
          {K::kEdit, ppr4::kPrinterOff, "", 230, 38, 90, 12, kStyleNone, 31},
          {K::kStatic, -1, "Clear display message", 145, 56, 80, 9},
          {K::kEdit, ppr4::kClear, "", 230, 54, 90, 12, kStyleNone, 31},
          {K::kStatic, -1, "Set cursor first line", 145, 72, 80, 9},
          {K::kEdit, ppr4::kCursor1, "", 230, 70, 90, 12, kStyleNone, 31},
          {K::kStatic, -1, "Set cursor second line", 145, 88, 80, 9},
          {K::kEdit, ppr4::kCursor2, "", 230, 86, 90, 12, kStyleNone, 31},
          {K::kStatic, -1,
           "The Preview button will display the passive text using the current values.", 145, 106,
           175, 18},
          {K::kStatic, -1, "The settings for a standard ESC POS display are:", 10, 142, 200, 9},
          {K::kStatic, -1, " Clear display: 27,64", 10, 153, 200, 9},
          {K::kStatic, -1, " Set cursor first line: 11", 10, 164, 200, 9},
          {K::kStatic, -1, " Set cursor second line: 11,10", 10, 175, 200, 9},
          {K::kStatic, -1,
           "The display unit may be verified from the command prompt with: ECHO mytext>com1", 10,
           192, 310, 9},
          {K::kDefaultButton, 1, "OK", 130, 226, 60, 14},
          {K::kPushButton, 2, "Cancel", 195, 226, 60, 14},
          {K::kPushButton, ppr4::kPreview, "Preview", 260, 226, 60, 14},
      }};
  return tpl;
}

void PoleConfigDialog::opened(Dialog& d) {
  d.setChecked(ppr4::kUse, s_.inUse != 0);
  // The lists are filled before the selection below, which checks the index against the item
  // count; with empty lists nothing would be selected.
  Fill(d, ppr4::kPort, kPortRows);
  Fill(d, ppr4::kBaud, kBaudRows);
  Fill(d, ppr4::kParity, kParityRows);
  Fill(d, ppr4::kDataBits, kDataBitsRows);
  Fill(d, ppr4::kStopBits, kStopBitsRows);
  for (const ListField& f : kLists) {
    const std::int32_t index = s_.*f.member;
    // A stored index outside the list selects nothing. Storing then skips that list, so the odd
    // value survives unless the operator picks a row.
    if (index >= 0 && index < d.itemCount(f.id)) d.select(f.id, index);
  }
  d.setText(ppr4::kColumns1, std::to_string(s_.columns1));
  d.setText(ppr4::kColumns2, std::to_string(s_.columns2));
  for (int i = 0; i < 6; ++i) {
    const auto& slot = s_.texts[static_cast<std::size_t>(i)];
    // strnlen stops at the slot's end, so a text that fills its slot without a NUL is still read
    // correctly. The slots hold cp1252, the dialog UTF-8.
    d.setText(kSlotIds[i],
              Cp1252ToUtf8(std::string(slot.data(), strnlen(slot.data(), slot.size()))));
  }
}

// Used by Preview and by OK. It leaves the Use box and the column counts alone, so those change
// only on OK.
void PoleConfigDialog::storeTextsAndLists(Dialog& d) {
  for (const ListField& f : kLists)
    if (int sel = d.selection(f.id); sel >= 0) s_.*f.member = sel;
  for (int i = 0; i < 6; ++i) {
    auto& slot = s_.texts[static_cast<std::size_t>(i)];
    // The dialog shows UTF-8; the slots hold record text, at most 31 bytes of it.
    const std::string text = Utf8ToCp1252(d.text(kSlotIds[i])).substr(0, 31);
    // Cleared first because copy() adds no NUL and leaves the rest alone. Writing "27,64" over
    // "27,112,0" would otherwise leave "27,642,0".
    slot.fill('\0');
    text.copy(slot.data(), text.size());
  }
}

void PoleConfigDialog::command(Dialog& d, int id) {
  switch (id) {
    case ppr4::kPreview:
      // The preview's changes stay even when the dialog is cancelled afterwards.
      storeTextsAndLists(d);
      // The display gets the settings just stored, not the ones the dialog was opened with.
      display_.preview(s_);
      return;
    case 1: {
      // Stored as 2 when checked, while opened() ticks the box for any value but 0.
      s_.inUse = d.checked(ppr4::kUse) ? 2 : 0;
      storeTextsAndLists(d);
      // Nine characters at most, so the largest number, 999999999, still fits an int. An empty
      // field gives 0.
      s_.columns1 = std::atoi(d.text(ppr4::kColumns1).substr(0, 9).c_str());
      s_.columns2 = std::atoi(d.text(ppr4::kColumns2).substr(0, 9).c_str());
      d.end(1);
      return;
    }
    case 2:
      // Nothing is written back here, so apart from earlier previews the settings stay as they
      // were.
      d.end(2);
      return;
    default:
      return;
  }
}

}  // namespace orvo
