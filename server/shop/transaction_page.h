// The lines of one page of transactions, so that a day's list is shown a page at a time.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "platform/base/status.h"
#include "shop/shop_rows.h"
#include "store/connection.h"

namespace orvo {

// Transaction number -> its lines in order, for the transactions numbered first..last.
Result<std::map<std::int64_t, std::vector<TransactionLineRow>>> LinesOfTransactions(
    Connection& c, std::int64_t first, std::int64_t last);

}  // namespace orvo
