// Owner draw of the main window's buttons.
#include "shell/owner_draw.h"

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/base/cp1252.h"
#include "platform/gdi/canvas.h"
#include "serverlink/terminal.h"
#include "shell/category_buttons.h"
#include "shell/command_ids.h"
#include "shell/face_table.h"

namespace orvo {
namespace {

// Paints a button in layers: white under the scroll and next/previous buttons, then the face
// bitmap, then text or a picture. DrawOwnerButton chooses the layers by id and returns early once
// a category, item or next/previous button is done. It only reads the terminal, so changed state
// shows at the next repaint.
constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kDarkGrey{80, 80, 80};
constexpr Rgb kNearBlack{20, 20, 20};
constexpr Rgb kGrey{100, 100, 100};

// Fonts of the button texts.
const FontSpec kCodeFont{.face = "DejaVu Sans", .height = -12, .weight = 700};
const FontSpec kNumberFont{.face = "DejaVu Sans", .height = -14, .weight = 700};
const FontSpec kCaptionFont{.face = "DejaVu Sans", .height = -12, .weight = 400};
const FontSpec kTableFont{.face = "DejaVu Sans", .height = -20, .weight = 700};

void WriteText(Canvas& c, const FontSpec& desc, TextAlign align, int x, int y, Rgb colour,
               bool transparent, const std::string& utf8) {
  const FontHandle font = c.createFont(desc);
  {
    // If the font could not be created the default one stands in. The inner block destroys
    // ScopedFont before deleteFont runs on the font it was given.
    ScopedFont scoped(c, font == kNoFont ? kDefaultFont : font);
    c.setTextAlign(align);
    c.setTextColour(colour);
    c.setBackgroundColour(kWhite);
    c.setTransparent(transparent);
    c.textOut(x, y, utf8);
  }
  if (font != kNoFont) c.deleteFont(font);
}

bool IsCategoryButton(int id) { return id >= cmd::kCategory0 && id <= cmd::kAllCategories; }
bool IsItemButton(int id) { return id >= cmd::kItemButton0 && id <= cmd::kItemButton7; }

}  // namespace

void DrawOwnerButton(Canvas& c, const Terminal& t, const OwnerButtonState& b) {
  const Rect whole{0, 0, b.width, b.height};
  const int id = b.id;
  if (id == cmd::kScrollBack || id == cmd::kScrollForward || id == cmd::kNextCategory ||
      id == cmd::kPreviousCategory)
    c.fillRect(whole, kWhite);

  if (IsCategoryButton(id)) {
    const int category = id - cmd::kCategory0;
    // The offset from kCategory0 is compared with the stored category, so the current category
    // keeps its "cb" face even when not pressed.
    const bool current = t.live.optionLong(kOptCategory) == category;
    c.drawBitmap(BitmapPath(CategoryFace(b.pressed, current)), whole);
    WriteText(c, kCodeFont, TextAlign::kCentre, 23, 17, kDarkGrey, true,
              Cp1252ToUtf8(CategoryCodeText(t.live, category)));
    return;
  }
  // An id without a face pair gets no bitmap, but the steps below still run.
  if (const ButtonFaces* faces = FacesOf(id))
    c.drawBitmap(BitmapPath(b.pressed ? faces->pressed : faces->normal), whole);

  if (IsItemButton(id)) {
    const ItemButtonFace face = FaceOfItemButton(t, id - cmd::kItemButton0);
    // A number of zero or less leaves the bare face, without caption or picture.
    if (face.number <= 0) return;
    // A positive 64-bit number has at most 19 digits, so 24 bytes also hold the terminator.
    char number[24];
    std::snprintf(number, sizeof number, "%lld", static_cast<long long>(face.number));
    WriteText(c, kNumberFont, TextAlign::kLeft, 60, 6, kNearBlack, true, number);
    WriteText(c, kCaptionFont, TextAlign::kLeft, 60, 26, kNearBlack, true,
              Cp1252ToUtf8(face.caption));
    // itemButtonFace only names plain files of the working folder; a missing one draws nothing.
    std::error_code ec;
    // With the error_code overload, a path that cannot be examined counts as no file instead of
    // throwing during a paint.
    if (!face.picture.empty() && std::filesystem::is_regular_file(face.picture, ec))
      c.drawBitmap(face.picture.string(), Rect{1, 1, 49, 49});
    return;
  }
  if (id == cmd::kNextCategory || id == cmd::kPreviousCategory) {
    const std::string code =
        id == cmd::kNextCategory ? NextCategoryFace(t) : PreviousCategoryFace(t);
    if (!code.empty())
      WriteText(c, kCodeFont, TextAlign::kLeft, 12, 26, kNearBlack, false, Cp1252ToUtf8(code));
    return;
  }
  if (id == cmd::kBasketTable)
    WriteText(c, kTableFont, TextAlign::kCentre, 45, 36, kGrey, true,
              std::to_string(t.currentTable));
}

}  // namespace orvo
