// The plausibility check of a committed sale or refund.
#include "service/commit_checks.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

namespace orvo {
namespace {

using R = TransactionRecord;

// Every float member of the record: the per-line arrays and the single amounts, as
// (offset, number of floats).
constexpr std::pair<std::size_t, std::size_t> kFloatRuns[] = {
    {offsetof(R, nonTaxable), 7 * R::kMaxLines},        // nonTaxable .. lineTotal, back to back
    {offsetof(R, totalNonTaxable), 8 + 6 + 4 + 2 + 3},  // totals, paid amounts, balances
    {offsetof(R, unused31674), 5 + 40},
};
// kFloatRuns depends on members lying back to back. These stop the build if the line arrays no
// longer end where the totals begin, or if the two unused members no longer end right at `time`
// and `note`.
static_assert(offsetof(R, lineTotal) + sizeof(R::lineTotal) == offsetof(R, totalNonTaxable));
static_assert(offsetof(R, unused30520) + sizeof(float) == offsetof(R, time));
static_assert(offsetof(R, unused31694) + sizeof(R::unused31694) == offsetof(R, note));

// Walks the runs by byte offset, four bytes to a float. Copying each value out with memcpy works
// at any alignment.
bool FloatsFinite(const R& rec) {
  const auto* base = reinterpret_cast<const std::uint8_t*>(&rec);
  for (const auto& [offset, n] : kFloatRuns) {
    for (std::size_t i = 0; i < n; ++i) {
      float v;
      std::memcpy(&v, base + offset + 4 * i, sizeof v);
      if (!std::isfinite(v)) return false;
    }
  }
  return true;
}

// For arrays with W elements per line. With a count of 3 it looks at each byte from slot 3 to the
// end of the array; with a full record the range is empty and the answer is true.
template <typename T, std::size_t W>
bool SlotsZeroFrom(const T (&slots)[R::kMaxLines][W], int count) {
  const auto* p = reinterpret_cast<const std::uint8_t*>(slots[count]);
  const auto* end = reinterpret_cast<const std::uint8_t*>(slots + R::kMaxLines);
  return std::all_of(p, end, [](std::uint8_t b) { return b == 0; });
}

template <typename T>
bool SlotsZeroFrom(const T (&slots)[R::kMaxLines], int count) {
  const auto* p = reinterpret_cast<const std::uint8_t*>(slots + count);
  const auto* end = reinterpret_cast<const std::uint8_t*>(slots + R::kMaxLines);
  return std::all_of(p, end, [](std::uint8_t b) { return b == 0; });
}

bool UnusedSlotsZero(const R& rec, int count) {
  return SlotsZeroFrom(rec.itemNumbers, count) && SlotsZeroFrom(rec.descriptions, count) &&
         SlotsZeroFrom(rec.nonTaxable, count) && SlotsZeroFrom(rec.taxable, count) &&
         SlotsZeroFrom(rec.tax1, count) && SlotsZeroFrom(rec.tax2, count) &&
         SlotsZeroFrom(rec.cost, count) && SlotsZeroFrom(rec.discount, count) &&
         SlotsZeroFrom(rec.lineTotal, count);
}

}  // namespace

// The order matters: the count is checked first because UnusedSlotsZero uses it as an array index,
// and the floats before the grand total because a NaN would pass the `< 0` test.
bool PlausibleTransaction(const TransactionRecord& rec) {
  const std::int32_t count = rec.count;
  if (count < 1 || count > R::kMaxLines) return false;
  const std::int32_t clerk = rec.clerk;
  if (clerk < 1 || clerk > 99) return false;
  if (!FloatsFinite(rec)) return false;
  const float grandTotal = rec.grandTotal;
  if (grandTotal < 0) return false;
  return UnusedSlotsZero(rec, count);
}

// Adds the lines up in double and holds each stated total against the range they allow. The
// figures are tried in a fixed order and the first one outside its range is returned.
std::optional<TotalsMismatch> CheckTotals(const TransactionRecord& rec) {
  const int count = rec.lineCount();
  double lines = 0, prices = 0, nonTaxable = 0, taxable = 0, tax1 = 0, tax2 = 0;
  for (int i = 0; i < count; ++i) {
    const float n = rec.nonTaxable[i], t = rec.taxable[i], t1 = rec.tax1[i], t2 = rec.tax2[i];
    const float total = rec.lineTotal[i];
    lines += total;
    nonTaxable += n;
    taxable += t;
    prices += static_cast<double>(n) + t;
    tax1 += t1;
    tax2 += t2;
  }
  // Ten lines allow 0.06 either way.
  const double tolerance = 0.005 * count + 0.01;
  const float discountF = rec.totalDiscount, grandF = rec.grandTotal, subtotalF = rec.subtotal;
  const float tax1F = rec.totalTax1, tax2F = rec.totalTax2;
  const float nonTaxableF = rec.totalNonTaxable, taxableF = rec.totalTaxable;
  const double discount = discountF, grand = grandF, subtotal = subtotalF;
  // Anything up to half a cent counts as no discount, and the ranges below then shrink to a single
  // value plus or minus the tolerance.
  const bool discounted = discount > 0.005;
  auto within = [tolerance](double v, double low, double high) {
    return v >= low - tolerance && v <= high + tolerance;
  };
  // A discount can be neither negative nor more than the lines come to.
  if (discount < -0.005 || discount > lines + tolerance)
    return TotalsMismatch{"total discount", discount, lines};
  // A discount before tax takes the taxes down with the taxable total, at most to nothing.
  if (!within(grand, lines - discount - (discounted ? tax1 + tax2 : 0), lines - discount))
    return TotalsMismatch{"grand total", grand, lines - discount};
  // With prices of 100 and a discount of 10, any subtotal from 90 to 100 is accepted, so it may be
  // stated before or after the discount.
  if (!within(subtotal, prices - (discounted ? discount : 0), prices))
    return TotalsMismatch{"subtotal", subtotal, prices};
  // Under a discount each tax may lie anywhere from zero to the sum of its lines.
  if (!within(tax1F, discounted ? 0 : tax1, tax1))
    return TotalsMismatch{"total tax 1", tax1F, tax1};
  if (!within(tax2F, discounted ? 0 : tax2, tax2))
    return TotalsMismatch{"total tax 2", tax2F, tax2};
  // These two are compared only when there is no discount; then they must match the sums of their
  // lines.
  if (!discounted) {
    if (!within(nonTaxableF, nonTaxable, nonTaxable))
      return TotalsMismatch{"total non-taxable", nonTaxableF, nonTaxable};
    if (!within(taxableF, taxable, taxable))
      return TotalsMismatch{"total taxable", taxableF, taxable};
  }
  return std::nullopt;
}

}  // namespace orvo
