// What a till can send in a sale or refund record, checked before anything is stored.
#pragma once

#include <optional>

#include "serverlink/transaction_record.h"

namespace orvo {

// False for a record no till produces: a line count outside 1..400, a clerk outside the
// operators 1..99, a negative grand total (refunds carry positive totals too), a float
// member that is NaN or infinite, or any non-zero byte in a line slot at or above the count
// (the till keeps those slots zero).
bool PlausibleTransaction(const TransactionRecord& rec);

// A total of the record that its lines cannot give: `figure` names it ("grand total",
// "subtotal", ...), `stated` is the record's value and `fromLines` what the lines give.
struct TotalsMismatch {
  const char* figure = "";
  double stated = 0;
  double fromLines = 0;
};
// The first total that disagrees with the lines by more than the till's pricing can explain:
// each running total is rounded to cents once per line, so up to half a cent per line (and a
// cent for the float); a whole-sale discount takes its amount off the grand total, and a
// discount before tax also takes the taxes down in proportion; an untaxed customer's sale has
// its taxes moved off both the lines and the totals. nullopt when the totals are sound.
std::optional<TotalsMismatch> CheckTotals(const TransactionRecord& rec);

}  // namespace orvo
