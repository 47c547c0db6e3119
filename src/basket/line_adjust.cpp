// Line recomputation and applying it: amounts are floats in the record, the differences are
// worked in double.
#include "basket/line_adjust.h"

#include "basket/basket.h"
#include "basket/money.h"
#include "serverlink/item_record.h"
#include "serverlink/parameters_record.h"
#include "serverlink/transaction_record.h"

namespace orvo {
namespace {

// A total after the change, compared in whole cents: below zero means at least half a cent
// under it, so float noise on an exact zero is no refusal.
bool BelowZero(double total) { return Round2(total) < 0; }

}  // namespace

// An empty basket gives all zeros, so callers can subtract the result without checking the count.
LineAmounts LastLineAmounts(const TransactionRecord& b) {
  const int n = b.lineCount();
  if (n <= 0) return {};
  const int i = n - 1;
  return {b.nonTaxable[i], b.taxable[i], b.tax1[i], b.tax2[i], b.lineTotal[i]};
}

LineAmounts RecomputeLine(const ParametersRecord& p, const ItemRecord& item,
                          const LineAmounts& current, double price) {
  // Starting from a copy keeps the column that is not rewritten below at its current value.
  LineAmounts next = current;
  const float price2 = static_cast<float>(price);
  const std::int32_t code = item.taxCode;
  // The column that already holds the line's price decides how it is treated, whatever the item's
  // tax code is. The code counts only when both columns are zero, as for a free unit.
  const bool nonTaxable = current.nonTaxable != 0 || (current.taxable == 0 && code == kNonTaxable);
  if (nonTaxable) {
    next.nonTaxable = price2;
    next.total = price2;
    return next;
  }
  const bool roundDown = item.roundDown != 0;
  double t1 = 0, t2 = 0;
  const std::int64_t r1 = p.option(kOptTax1Rate);
  if (p.option(kOptTax1Charged) != 0 && r1 > 0 && code != kNonTaxable && code != kTax2Only)
    t1 = Round2(RoundTax(static_cast<float>(double(r1) * price2 / 10000.0), roundDown));
  const std::int64_t r2 = p.option(kOptTax2Rate);
  if (p.option(kOptTax2Charged) != 0 && r2 > 0 && code != kNonTaxable && code != kTax1Only) {
    // Tax 1 enters the base already rounded. A price of 20 with rates 500 and 2500 gives 1.00 and
    // then 5.25 on 21, so the total is 26.25; without the option tax 2 is 5.00.
    const double base = p.option(kOptTax2OnTax1) != 0 ? double(price2) + t1 : double(price2);
    t2 = Round2(RoundTax(static_cast<float>(double(r2) * base / 10000.0), roundDown));
  }
  next.taxable = price2;
  next.tax1 = static_cast<float>(t1);
  next.tax2 = static_cast<float>(t2);
  next.total = Round2(double(price2) + t1 + t2);
  return next;
}

bool TotalsStayAboveZero(const TransactionRecord& b, int k, const LineAmounts& next) {
  // With no such line there is nothing to change, so the answer is true. This also covers
  // CheckLineChange on an empty basket, where k is -1.
  if (k < 0 || k >= b.lineCount()) return true;
  const double dN = double(next.nonTaxable) - b.nonTaxable[k];
  const double dT = double(next.taxable) - b.taxable[k];
  // Each total is tested as it would stand with line k's amounts replaced. A grand total of 5.00
  // whose 8.00 line becomes 2.00 would end at -1.00 and fails. An all-zero `next` tests the
  // removal of the line, as RemoveSelectedLine does.
  return !(BelowZero(double(b.grandTotal) + (double(next.total) - b.lineTotal[k])) ||
           BelowZero(double(b.totalNonTaxable) + dN) || BelowZero(double(b.totalTaxable) + dT) ||
           BelowZero(double(b.subtotal) + dN + dT) ||
           BelowZero(double(b.totalTax1) + (double(next.tax1) - b.tax1[k])) ||
           BelowZero(double(b.totalTax2) + (double(next.tax2) - b.tax2[k])));
}

std::optional<const char*> CheckLineChange(const TransactionRecord& b, const LineAmounts& next) {
  const int last = b.lineCount() - 1;
  if (!TotalsStayAboveZero(b, last, next)) return kDiscountExceeds;
  // The line's old total comes off first, so raising a line from 10 to 12 uses up only 2 of the
  // limit.
  const double grand = double(b.grandTotal) + (double(next.total) - LastLineAmounts(b).total);
  if (grand > kMaxGrandTotal) return kTransactionLimit;
  return std::nullopt;
}

// Applies the change to the last line without testing any limit, so CheckLineChange has to be
// asked first, against the same record.
void ApplyLineChange(TransactionRecord& b, const LineAmounts& next) {
  const int n = b.lineCount();
  if (n <= 0) return;
  const int i = n - 1;
  // A copy of the old amounts, needed because every difference below is taken against them.
  const LineAmounts now = LastLineAmounts(b);
  // Shifts a total by the difference between the two amounts: 50 with a line going from 10 to 7.50
  // becomes 47.50. The result is narrowed to float without Round2.
  auto move = [](float total, float from, float to) {
    return static_cast<float>(double(total) + (double(to) - double(from)));
  };
  b.totalNonTaxable = move(b.totalNonTaxable, now.nonTaxable, next.nonTaxable);
  b.totalTaxable = move(b.totalTaxable, now.taxable, next.taxable);
  // Takes the differences of both price columns, since the subtotal covers taxable and non-taxable
  // lines alike.
  b.subtotal = static_cast<float>(double(b.subtotal) + (double(next.nonTaxable) - now.nonTaxable) +
                                  (double(next.taxable) - now.taxable));
  b.totalTax1 = move(b.totalTax1, now.tax1, next.tax1);
  b.totalTax2 = move(b.totalTax2, now.tax2, next.tax2);
  b.grandTotal = move(b.grandTotal, now.total, next.total);
  b.nonTaxable[i] = next.nonTaxable;
  b.taxable[i] = next.taxable;
  b.tax1[i] = next.tax1;
  b.tax2[i] = next.tax2;
  b.lineTotal[i] = next.total;
}

double WeightPrice(float retailPricePer100, long weight) {
  // A price of 250 per 100 and a weight of 40 give 100. The result is not rounded here.
  return double(retailPricePer100) / 100.0 * double(weight);
}

}  // namespace orvo
