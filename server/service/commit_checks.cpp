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
// The runs above are counted by hand, so these asserts tie the end of each run to the member that
// must follow it. A member added or resized there stops the build instead of shifting the check
// onto other bytes.
static_assert(offsetof(R, lineTotal) + sizeof(R::lineTotal) == offsetof(R, totalNonTaxable));
static_assert(offsetof(R, unused30520) + sizeof(float) == offsetof(R, time));
static_assert(offsetof(R, unused31694) + sizeof(R::unused31694) == offsetof(R, note));

bool FloatsFinite(const R& rec) {
  const auto* base = reinterpret_cast<const std::uint8_t*>(&rec);
  for (const auto& [offset, n] : kFloatRuns) {
    for (std::size_t i = 0; i < n; ++i) {
      float v;
      // Copying the bytes avoids reading a float through a pointer that may be misaligned or break
      // the aliasing rules.
      std::memcpy(&v, base + offset + 4 * i, sizeof v);
      if (!std::isfinite(v)) return false;
    }
  }
  return true;
}

// Checks whole slots of W elements, from slot `count` to the end of the array. A full record
// leaves an empty range, which passes.
template <typename T, std::size_t W>
bool SlotsZeroFrom(const T (&slots)[R::kMaxLines][W], int count) {
  const auto* p = reinterpret_cast<const std::uint8_t*>(slots[count]);
  const auto* end = reinterpret_cast<const std::uint8_t*>(slots + R::kMaxLines);
  return std::all_of(p, end, [](std::uint8_t b) { return b == 0; });
}

// Comparing bytes is stricter than comparing values: -0.0 equals zero as a float, but its sign bit
// fails here.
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

bool PlausibleTransaction(const TransactionRecord& rec) {
  const std::int32_t count = rec.count;
  // This comes first because the count is later used as an array index.
  if (count < 1 || count > R::kMaxLines) return false;
  const std::int32_t clerk = rec.clerk;
  if (clerk < 1 || clerk > 99) return false;
  // NaN < 0 is false, so a NaN total would pass the sign test below without this check.
  if (!FloatsFinite(rec)) return false;
  const float grandTotal = rec.grandTotal;
  if (grandTotal < 0) return false;
  return UnusedSlotsZero(rec, count);
}

}  // namespace orvo
