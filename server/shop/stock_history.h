// An item's stock history (its sales and refunds as the tills committed them, and the
// adjustments with their reasons: the back office's, imports that set stock, the opening
// stock), and the items low on stock.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/status.h"
#include "shop/shop_rows.h"
#include "store/connection.h"

namespace orvo {

struct StockMove {
  std::string at;    // UTC, ISO 8601
  std::string kind;  // "Sale", "Refund", "Refund (faulty, not back in stock)", "Adjustment"
  std::string who;   // the till and its operator's number, or the back-office user
  std::int64_t delta = 0;
  std::int64_t transaction = 0;  // the sale's or refund's number; 0 for an adjustment
  std::string reason;
};

// The newest `limit` moves, newest first. A sale moves one unit per line of the item, a
// refund brings them back unless its items were faulty (as the server's commit moves them).
Result<std::vector<StockMove>> StockHistory(Connection& c, std::int64_t item, int limit);

// Items whose stock is at or below `level`, or, without one, at or below their own minimum
// order; lowest stock first, at most `limit`.
Result<std::vector<ItemRow>> LowStockItems(Connection& c, std::optional<std::int64_t> level,
                                           int limit);

}  // namespace orvo
