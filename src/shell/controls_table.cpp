// The owner-drawn buttons of the main window with their tooltips.
#include "shell/controls_table.h"

#include <array>

#include "shell/command_ids.h"

namespace orvo {
namespace {

// Must equal the number of rows below. With too few rows the rest would be filled with id 0 and no
// tooltip; with too many the array does not compile.
constexpr int kFixedCount = 18;
constexpr OwnerButtonSpec kFixed[kFixedCount] = {
    {cmd::kAddItem, "Add item to basket  ENTER to find"},
    {cmd::kCash, "Pay by cash"},
    {cmd::kCustomerCredit, "Pay by credit to customer"},
    {cmd::kWeight, "Adjust price of last item by weight"},
    {cmd::kSplit, "Pay split"},
    {cmd::kEft, "Pay by credit debit card"},
    {cmd::kVoid, "Remove last item"},
    {cmd::kEmptyBasket, "Empty basket"},
    {cmd::kDrawer, "Open cash till drawer"},
    {cmd::kTradeToggle, "Toggle between trade and retail prices"},
    {cmd::kRepeat, "Repeat last also multiple of last when quantity in item box"},
    {cmd::kAddNote, "Add transaction note"},
    {cmd::kRefund, "Refund basket"},
    {cmd::kPriceAdjust, "Adjust price of last item"},
    // The two stepping buttons keep the tips they have always had.
    {cmd::kScrollBack, "Scroll back through category"},
    {cmd::kNextCategory, "Display previous category"},
    {cmd::kPreviousCategory, "Display next category"},
    {cmd::kScrollForward, "Scroll forwards through category"},
};

// Built at compile time from 18 + 8 + 2 + 19 = 47 entries. Writing past the end would stop the
// build, but a size set too large would leave entries with id 0 unnoticed.
constexpr auto kAll = [] {
  std::array<OwnerButtonSpec, kFixedCount + 8 + 2 + 19> all{};
  std::size_t n = 0;
  for (const OwnerButtonSpec& s : kFixed) all[n++] = s;
  // Visible from the start, unlike the selector buttons added after them, and without a tooltip.
  for (int k = 0; k < 8; ++k) all[n++] = {cmd::kItemButton0 + k, "", false};
  all[n++] = {cmd::kSelectBySku, "Select by Sku", true};
  all[n++] = {cmd::kBasketTable, "Change basket table", true};
  // The end is included: 2500 to 2518 fills the last 19 places.
  for (int id = cmd::kCategory0; id <= cmd::kAllCategories; ++id) all[n++] = {id, "", true};
  return all;
}();

}  // namespace

// The array is static, so the span stays valid for the whole run.
std::span<const OwnerButtonSpec> OwnerButtons() { return kAll; }

}  // namespace orvo
