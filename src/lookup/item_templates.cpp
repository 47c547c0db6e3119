// The inventory forms' templates as data.
#include "lookup/item_templates.h"

#include "lookup/form_layout.h"

namespace orvo {
namespace {

using K = ControlKind;
using form::AddColumn;
using namespace itemform;

constexpr std::uint32_t kShow = kStyleReadOnly;

DialogTemplate MakeCard() {
  DialogTemplate t{"801", "Inventory", 400, 236, {}};
  auto& c = t.controls;
  // The picture square sits at (18, 17) pixels: about (12, 8) dialog units.
  c.push_back({K::kOwnerDraw, kPicture, "", 12, 8, 34, 34, kStyleDisabled});
  // Starts at x 56 to clear the picture, which ends at 12 + 34 = 46. Labels take 56 units and
  // fields 130, so the fields run from 112 to 242, short of the second column at 250.
  AddColumn(c, {56, 8, 56, 130, kShow},
            {{"Number", kNumber, 70},
             {"Description", kDescription},
             {"SKU 1", kSku1},
             {"SKU 2", kSku1 + 1},
             {"SKU 3", kSku1 + 2},
             {"SKU 4", kSku1 + 3},
             {"Order code", kOrderCode},
             {"Date added", kDateAdded, 80},
             {"Display category", kCategory, 40},
             {"Tax code", kTax, 80},
             {"SOR", kSor, 30}});
  // Thirteen rows of 14 units end at 8 + 182 = 190, just above the notes at 196; one more row
  // would run into them. The fields end at 250 + 84 + 56 = 390, inside the width of 400.
  AddColumn(c, {250, 8, 84, 56, kShow},
            {{"Cost price", kCost},
             {"Trade price", kTrade},
             {"Price", kPrice},
             {"In stock", kInStock},
             {"On order", kOnOrder},
             {"Order quantity", kOrderQuantity},
             {"Minimim order", kMinimumOrder},
             {"Restock level", kRestockLevel},
             {"Committed", kCommitted},
             {"Delivery lead", kDeliveryLead},
             {"Labels to print", kLabels},
             {"Delivery", kDelivery},
             {"Weight", kWeight}});
  c.push_back({K::kStatic, -1, "Notes", 8, 198, 44, 10});
  // Placed by hand because it runs beneath both columns, from 56 to 336, wider than either
  // column's fields.
  c.push_back({K::kEdit, kNotes, "", 56, 196, 280, 12, kShow});
  c.push_back({K::kDefaultButton, 1, "OK", 342, 216, 50, 14});
  return t;
}

DialogTemplate MakeBrowse() {
  DialogTemplate t{"805", "FIND INVENTORY", 330, 166, {}};
  auto& c = t.controls;
  // The controls reuse the card's ids, which lets FillCommon fill either form; each id it writes
  // has to be present in both templates.
  AddColumn(c, {8, 8, 56, 130, kShow},
            {{"Number", kNumber, 70},
             {"Description", kDescription},
             {"SKU 1", kSku1},
             {"SKU 2", kSku1 + 1},
             {"SKU 3", kSku1 + 2},
             {"SKU 4", kSku1 + 3},
             {"Date added", kDateAdded, 80}});
  AddColumn(c, {200, 8, 66, 56, kShow},
            {{"Cost", kCost},
             {"Price", kPrice},
             {"Display category", kCategory, 30},
             {"In stock", kInStock},
             {"Tax", kTax}});
  // The three buttons are 50 wide and 56 apart, so the last ends at 324 of 330. BrowseProc answers
  // to these ids: kNext, 1 and 2.
  c.push_back({K::kPushButton, kNext, "&Next", 162, 144, 50, 14});
  c.push_back({K::kDefaultButton, 1, "OK", 218, 144, 50, 14});
  c.push_back({K::kPushButton, 2, "Cancel", 274, 144, 50, 14});
  return t;
}

}  // namespace

const DialogTemplate& InventoryCardTemplate() {
  // Built on the first call and kept, so the returned reference stays good for the rest of the
  // run.
  static const DialogTemplate t = MakeCard();
  return t;
}
const DialogTemplate& InventoryBrowseTemplate() {
  static const DialogTemplate t = MakeBrowse();
  return t;
}

}  // namespace orvo
