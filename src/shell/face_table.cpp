// The button faces of the main window as one table.
#include "shell/face_table.h"

#include "shell/command_ids.h"

namespace orvo {
namespace {

// Maps command ids to bitmap names. FacesOf serves buttons with a pressed and a normal face,
// CategoryFace the category buttons and KeypadFace the keypad; BitmapPath turns a name from any of
// them into a resource path. The names are views of string literals, so they stay valid for the
// whole run.
constexpr ButtonFaces kFaces[] = {
    {cmd::kAddItem, "135", "137"},           {cmd::kCash, "141", "140"},
    {cmd::kCustomerCredit, "cash2", "cash"}, {cmd::kWeight, "ch2", "ch"},
    {cmd::kSplit, "sale", "sale2"},          {cmd::kEft, "eft2", "eft"},
    {cmd::kVoid, "voidite2", "voiditem"},    {cmd::kEmptyBasket, "cl2", "clr"},
    {cmd::kDrawer, "newf", "newf2"},         {cmd::kTradeToggle, "newm", "newm2"},
    {cmd::kRepeat, "repeat2", "repeat"},     {cmd::kAddNote, "return0", "return2"},
    {cmd::kRefund, "refun2", "refun0"},      {cmd::kPriceAdjust, "logd", "logb"},
    {cmd::kScrollBack, "f9", "3b"},          {cmd::kNextCategory, "f11", "f11"},
    {cmd::kPreviousCategory, "f10", "f10"},  {cmd::kScrollForward, "f12", "4b"},
    {cmd::kSelectBySku, "1a", "155"},        {cmd::kBasketTable, "1a", "156"},
};

// Keypad 0-9, clear, erase.
constexpr std::string_view kKeypad[] = {"2b", "1b", "2a", "3a", "4a", "5a",
                                        "6a", "7a", "8a", "9a", "ca", "ea"};

// One pair for the whole item button range. FacesOf picks it by range, so its id stays 0 and does
// not tell which button was asked for.
constexpr ButtonFaces kItemFaces{0, "f2", "f1"};

}  // namespace

const ButtonFaces* FacesOf(int id) {
  if (id >= cmd::kItemButton0 && id <= cmd::kItemButton7) return &kItemFaces;
  for (const ButtonFaces& f : kFaces)
    if (f.id == id) return &f;
  return nullptr;
}

std::string_view CategoryFace(bool pressed, bool current) {
  return pressed || current ? "cb" : "eb";
}

std::string_view KeypadFace(int id) {
  if (id < cmd::kKeypad0 || id > cmd::kKeypadErase) return {};
  // The index is the distance from kKeypad0, so kKeypad must stay in id order: 2430 gives "2b",
  // 2441 gives "ea".
  return kKeypad[id - cmd::kKeypad0];
}

std::string BitmapPath(std::string_view name) {
  return ":/bitmaps/" + std::string(name) + ".png";  // the resource tree the front end compiles in
}

}  // namespace orvo
