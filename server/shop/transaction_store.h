// Committed sales and refunds with their lines.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "shop/shop_rows.h"
#include "store/connection.h"

namespace orvo {

// The number the next transaction gets: one above the highest stored (gap-free), or the
// counter "first_transaction" while the table is empty.
Result<std::int64_t> NextTransactionNumber(Connection& c);
// An earlier transaction of the same kind from the same computer with the same proposed
// number and fingerprint: its number.
Result<std::optional<std::int64_t>> FindReplay(Connection& c, bool refund,
                                               const std::string& computer, std::int64_t proposed,
                                               const std::string& fingerprint);
Status InsertTransaction(Connection& c, const TransactionRow& t, const std::string& fingerprint);
// Newest first; `limit` 0 = all.
Result<std::vector<TransactionRow>> RecentTransactions(Connection& c, int limit, bool withLines);

}  // namespace orvo
