// Changing the last line's price after it was rung up ("Adjust item price", "Adjust by
// weight"): the line recomputed from a new price before tax, the checks before it is applied,
// and applying it with the totals moved by the differences.
#pragma once

#include <optional>

namespace orvo {

struct ItemRecord;
struct ParametersRecord;
struct TransactionRecord;

inline constexpr const char* kInvalidPrice = "Invalid price";
inline constexpr const char* kDiscountExceeds = "Discount exceeds transaction";

// The five amounts of a line as the adjustment dialogs show them.
struct LineAmounts {
  float nonTaxable = 0;
  float taxable = 0;
  float tax1 = 0;
  float tax2 = 0;
  float total = 0;
};

// The amounts of the Basket's last line (zeros for an empty basket).
LineAmounts LastLineAmounts(const TransactionRecord& b);

// The last line priced at `price` before tax. A line with a non-taxable amount stays
// non-taxable; otherwise it is taxable and its taxes follow the re-read item's tax code and
// round-down flag (tax rounding, then two decimals; no tax-1 threshold). A line of a
// non-taxable item that was priced 0 stays non-taxable.
LineAmounts RecomputeLine(const ParametersRecord& p, const ItemRecord& item,
                          const LineAmounts& current, double price);

// Why `next` may not replace the last line, or nothing when it may: a grand total or any
// other running total the change moves would go below zero ("Discount exceeds transaction";
// only a whole-sale discount can bring that about), or the grand total would pass 99999.99.
std::optional<const char*> CheckLineChange(const TransactionRecord& b, const LineAmounts& next);

// Whether line k's amounts can become `next` with every running total it moves staying at
// zero or above.
bool TotalsStayAboveZero(const TransactionRecord& b, int k, const LineAmounts& next);

// Replaces the last line's amounts by `next` and moves total non-taxable, total taxable, the
// subtotal, total tax 1, total tax 2 and the grand total by the differences (not rounded).
void ApplyLineChange(TransactionRecord& b, const LineAmounts& next);

// The price before tax of `weight` units of an item priced per 100 units.
double WeightPrice(float retailPricePer100, long weight);

}  // namespace orvo
