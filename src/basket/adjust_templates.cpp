// The adjustment dialogs' templates as data.
#include "basket/adjust_templates.h"

#include "basket/cents_entry.h"

namespace orvo {
namespace {

using K = ControlKind;
constexpr int kAmountLimit = 13;  // a sign and twelve digits
// For fields that only display an amount: right-aligned, and not open to typing.
constexpr std::uint32_t kShown = kStyleReadOnly | kStyleRight;

// The item and line fields the price and weight dialogs share, from row y on.
std::vector<Control> LineFields(int y) {
  // Labels sit two units below the top of their field to line up with its text. With y = 8 the
  // group box runs from 58 to 116, so controls added by a caller must start below that.
  return {
      {K::kStatic, -1, "Item number", 10, y + 2, 60, 10},
      {K::kEdit, lineadj::kItemNumber, "", 74, y, 80, 13, kStyleReadOnly},
      {K::kStatic, -1, "Description", 10, y + 18, 60, 10},
      {K::kEdit, lineadj::kDescription, "", 74, y + 16, 176, 13, kStyleReadOnly},
      {K::kStatic, -1, "Cost price", 10, y + 34, 60, 10},
      {K::kEdit, lineadj::kCost, "", 74, y + 32, 60, 13, kShown},
      {K::kStatic, -1, "List price", 140, y + 34, 46, 10},
      {K::kEdit, lineadj::kListPrice, "", 190, y + 32, 60, 13, kShown},
      {K::kGroupBox, -1, "Line", 6, y + 50, 248, 58},
      {K::kStatic, -1, "Non taxable", 12, y + 62, 58, 10},
      {K::kEdit, lineadj::kNonTaxable, "", 74, y + 60, 60, 13, kShown},
      {K::kStatic, -1, "Taxable", 140, y + 62, 46, 10},
      {K::kEdit, lineadj::kTaxable, "", 190, y + 60, 60, 13, kShown},
      {K::kStatic, -1, "Tax 1", 12, y + 78, 58, 10},
      {K::kEdit, lineadj::kTax1, "", 74, y + 76, 60, 13, kShown},
      {K::kStatic, -1, "Tax 2", 140, y + 78, 46, 10},
      {K::kEdit, lineadj::kTax2, "", 190, y + 76, 60, 13, kShown},
      {K::kStatic, -1, "Total", 140, y + 94, 46, 10},
      {K::kEdit, lineadj::kLineTotal, "", 190, y + 92, 60, 13, kShown},
  };
}

DialogTemplate MakePriceAdjust() {
  DialogTemplate t{"discount", "Adjust item price", 260, 170, LineFields(8)};
  // The amended price uses kAmount, id 1101, the field that the main window's keypad types into.
  // It starts at 122, just under the shared group box.
  const std::vector<Control> more = {
      {K::kStatic, -1, "Amended price", 10, 126, 60, 10},
      {K::kEdit, lineadj::kAmount, "", 74, 122, 100, 16, kStyleRight, kAmountLimit},
      {K::kStatic, -1, kAdjustCentsHint, 74, 140, 180, 9},
      {K::kPushButton, lineadj::kZero, "Zero", 10, 150, 54, 15},
      {K::kDefaultButton, 1, "OK", 140, 150, 54, 15},
      {K::kPushButton, 2, "Cancel", 200, 150, 54, 15},
  };
  t.controls.insert(t.controls.end(), more.begin(), more.end());
  return t;
}

DialogTemplate MakeWeightAdjust() {
  DialogTemplate t{"Discoun4", "Adjust by weight", 260, 184, LineFields(8)};
  // Here kAmount holds the weight, so the keypad types a weight of up to six characters. The price
  // has its own id, kPriceBeforeTax, and the longer amount limit.
  const std::vector<Control> more = {
      {K::kStatic, -1, "Weight", 10, 124, 60, 10},
      {K::kComboBox, lineadj::kWeightList, "", 74, 121, 60, 120, kStyleVScroll},
      {K::kEdit, lineadj::kAmount, "", 140, 121, 50, 14, kStyleNumber | kStyleRight, 6},
      {K::kStatic, -1, "Price before tax", 10, 144, 62, 10},
      {K::kEdit, lineadj::kPriceBeforeTax, "", 74, 141, 80, 14, kStyleRight, kAmountLimit},
      {K::kStatic, -1, "Price per 100 weight units", 160, 144, 94, 10},
      {K::kDefaultButton, 1, "OK", 140, 164, 54, 15},
      {K::kPushButton, 2, "Cancel", 200, 164, 54, 15},
  };
  t.controls.insert(t.controls.end(), more.begin(), more.end());
  return t;
}

// The flag changes only the template name and the caption of the amended total. Ids and layout are
// the same in both forms, so one dialog procedure can serve either. The ids come from wholedisc,
// where numbers differ in meaning from lineadj: 1104 is the non-taxable amount here but the cost
// price there.
DialogTemplate MakeTotalDiscount(bool beforeTax) {
  return DialogTemplate{
      beforeTax ? "Discoun2" : "Discountwo",
      "Discount total",
      230,
      164,
      {
          {K::kStatic, -1, "Non taxable", 10, 10, 70, 10},
          {K::kEdit, wholedisc::kNonTaxable, "", 130, 8, 90, 13, kShown},
          {K::kStatic, -1, "Taxable", 10, 26, 70, 10},
          {K::kEdit, wholedisc::kTaxable, "", 130, 24, 90, 13, kShown},
          {K::kStatic, -1, "Tax 1", 10, 42, 70, 10},
          {K::kEdit, wholedisc::kTax1, "", 130, 40, 90, 13, kShown},
          {K::kStatic, -1, "Tax 2", 10, 58, 70, 10},
          {K::kEdit, wholedisc::kTax2, "", 130, 56, 90, 13, kShown},
          {K::kStatic, -1, "Total", 10, 74, 70, 10},
          {K::kEdit, wholedisc::kGrandTotal, "", 130, 72, 90, 13, kShown},
          {K::kStatic, -1, "Percent", 10, 92, 40, 10},
          {K::kComboBox, wholedisc::kPercent, "", 54, 89, 56, 120, kStyleVScroll},
          {K::kStatic, -1, "Discount", 116, 92, 40, 10},
          {K::kEdit, wholedisc::kAmount, "", 160, 89, 60, 14, kStyleRight, kAmountLimit},
          {K::kStatic, -1, kAdjustCentsHint, 100, 105, 120, 9},
          {K::kStatic, -1, beforeTax ? "Amended total before tax" : "Amended total", 10, 122, 110,
           10},
          {K::kEdit, wholedisc::kAmended, "", 130, 120, 90, 13, kShown},
          {K::kDefaultButton, 1, "OK", 106, 142, 54, 15},
          {K::kPushButton, 2, "Cancel", 166, 142, 54, 15},
      },
  };
}

DialogTemplate MakeBasketTable() {
  DialogTemplate t{
      "BASKETBOX", "", 200, 84, {{K::kStatic, -1, "Please select a basket", 10, 8, 180, 10}}};
  for (int n = 0; n < 8; ++n) {
    // Four buttons to a row, 46 apart and 42 wide. For n = 5 this gives column 1 and row 1, so
    // button "6" stands at x = 56, y = 46.
    const int x = 10 + (n % 4) * 46;
    const int y = 24 + (n / 4) * 22;
    // The id must come from the table, because the last two are out of sequence: button "7" has
    // 2407 and button "8" has 2406.
    t.controls.push_back(
        {K::kPushButton, tablebox::kTableButtons[n], std::to_string(n + 1), x, y, 42, 18});
  }
  // x = 148 lines up with the fourth column (10 + 3 * 46), and y = 68 clears the second row, which
  // ends at 64.
  t.controls.push_back({K::kPushButton, 2, "Cancel", 148, 68, 42, 13});
  return t;
}

}  // namespace

const DialogTemplate& PriceAdjustTemplate() {
  // Built on the first call and kept until the program ends, so the returned reference stays valid
  // while a dialog is open.
  static const DialogTemplate t = MakePriceAdjust();
  return t;
}

const DialogTemplate& WeightAdjustTemplate() {
  static const DialogTemplate t = MakeWeightAdjust();
  return t;
}

const DialogTemplate& TotalDiscountTemplate(bool beforeTax) {
  // Both forms are built on the first call, whichever is asked for. They are separate objects, so
  // asking for one later does not disturb a reference to the other.
  static const DialogTemplate before = MakeTotalDiscount(true);
  static const DialogTemplate onTotal = MakeTotalDiscount(false);
  return beforeTax ? before : onTotal;
}

const DialogTemplate& BasketTableTemplate() {
  static const DialogTemplate t = MakeBasketTable();
  return t;
}

}  // namespace orvo
