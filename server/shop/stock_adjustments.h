// Stock changes other than sales and refunds: an item's opening stock, adjustments and stock
// set by an import. With the stored sales and refunds they give what each item's stock must
// be, which `check` compares.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "store/connection.h"
#include "store/utc_stamp.h"  // the changes' time stamps

namespace orvo {

// Notes that `item`'s stock moved by `delta` (inside the caller's transaction, with the move
// itself); `who` is the back-office user ("" for the command line), `reason` why.
Status RecordStockAdjustment(Connection& c, std::int64_t item, std::int64_t delta,
                             const std::string& who, const std::string& reason);

// Every item whose stock is not its adjustments plus the moves of the sales and refunds that
// item_stock holds (those up to the counter stock_through).
struct StockDrift {
  std::int64_t item = 0;
  std::int64_t stock = 0;     // as stored
  std::int64_t expected = 0;  // from the adjustments, sales and refunds
};
Result<std::vector<StockDrift>> StockDrifts(const Database& db);

}  // namespace orvo
