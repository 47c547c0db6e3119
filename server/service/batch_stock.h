// The stock movements of one commit batch: every sale and refund of the batch checks and moves
// stock here, and the sums are written once per item (with the batch, or later through the
// ledger of pending moves), instead of one row update per item per sale.
#pragma once

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "service/stock_ledger.h"
#include "store/connection.h"

namespace orvo {

class BatchStock {
 public:
  explicit BatchStock(const StockLedger& ledger) : ledger_(ledger) {}

  // The item's stock as this batch sees it (stored stock, the pending moves of earlier
  // batches and this batch's movements so far); nullopt when there is no such item.
  Result<std::optional<std::int64_t>> stock(Connection& c, std::int64_t item);
  // Reads the stored stock of those of `items` this batch has not seen, in one go.
  Status load(Connection& c, const std::vector<std::int64_t>& items);
  // Moves stock of an item that stock() has found.
  void move(std::int64_t item, std::int64_t delta);
  // The batch's sums per item.
  StockLedger::Moves moves() const;
  void clear() { items_.clear(); }

 private:
  struct Entry {
    std::int64_t stored = 0;
    std::int64_t moved = 0;
  };
  const StockLedger& ledger_;
  std::unordered_map<std::int64_t, std::optional<Entry>> items_;  // nullopt: no such item
};

}  // namespace orvo
