// A period's transactions a page at a time, and its sums computed by the database, so that a
// busy day's list and figures never hold every sale of the day in memory.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/base/status.h"
#include "shop/shop_rows.h"
#include "store/connection.h"

namespace orvo {

// Transaction number -> its lines in order, for the transactions numbered so.
Result<std::map<std::int64_t, std::vector<TransactionLineRow>>> LinesOfTransactions(
    Connection& c, const std::vector<std::int64_t>& numbers);

// What the period's rows are grouped by: the minute alone, or the till, payment type,
// operator and minute together (one pass gives every figure of a day).
enum class SalesGroup : std::uint8_t { kMinute, kEach };

// The sales and refunds of one group; takings are sales less refunds.
struct SalesSums {
  std::string minute;         // "yyyy-mm-ddThh:mm" (UTC)
  std::string till, payment;  // the till (computer) and payment type (kEach)
  std::int64_t clerk = 0;     // the operator (kEach)
  std::int64_t sales = 0, refunds = 0, inconsistent = 0;
  double takings = 0;
};

// The sums of the transactions committed at or after `fromUtc` and before `toUtc` (ISO 8601
// UTC texts), one per group in the group's order.
Result<std::vector<SalesSums>> SalesSumsBetween(Connection& c, const std::string& fromUtc,
                                                const std::string& toUtc, SalesGroup by);

// One page of those transactions in number order, without lines; with `onlyInconsistent`
// only those marked inconsistent.
Result<std::vector<TransactionRow>> TransactionPageBetween(Connection& c,
                                                           const std::string& fromUtc,
                                                           const std::string& toUtc,
                                                           bool onlyInconsistent,
                                                           std::int64_t offset, int limit);

// Those transactions numbered above `after` and at most `through`, `limit` of them in number
// order: a long period read a slice at a time (the caller fixes `through` at the start, so
// that sales committed meanwhile do not join halfway).
Result<std::vector<TransactionRow>> TransactionSliceBetween(Connection& c,
                                                            const std::string& fromUtc,
                                                            const std::string& toUtc,
                                                            std::int64_t after,
                                                            std::int64_t through, int limit);
// The highest transaction number stored (0 when none).
Result<std::int64_t> NewestTransactionNumber(Connection& c);

}  // namespace orvo
