// The stock movements of one commit batch: every sale and refund of the batch checks and moves
// stock here, and the sums are written once per item (with the batch, or later through the
// ledger of pending moves), instead of one row update per item per sale.
//
// On SQLite the writer also keeps the item_stock rows it has read from one batch to the next,
// so that the hot items of a busy shop are not sought in the table for every sale: its own
// changes to a row drop that row (the connection's row hook), and a commit by any other
// connection drops them all.
#pragma once

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "service/stock_ledger.h"
#include "store/connection.h"

namespace orvo {

class BatchStock {
 public:
  // `writer` is the connection every batch runs on; on SQLite its row hook is taken.
  BatchStock(const StockLedger& ledger, Connection& writer);
  ~BatchStock();
  BatchStock(const BatchStock&) = delete;
  BatchStock& operator=(const BatchStock&) = delete;

  // At the start of each batch, inside its transaction.
  Status begin(Connection& c);
  // The item's stock as this batch sees it (stored stock, the pending moves of earlier
  // batches and this batch's movements so far); nullopt when there is no such item.
  Result<std::optional<std::int64_t>> stock(Connection& c, std::int64_t item);
  // Reads the stored stock of those of `items` this batch has not seen, in one go (on
  // PostgreSQL; SQLite reads them as stock() asks).
  Status load(Connection& c, const std::vector<std::int64_t>& items);
  // Moves stock of an item that stock() has found.
  void move(std::int64_t item, std::int64_t delta);
  // The batch's sums per item.
  StockLedger::Moves moves() const;
  void clear() { items_.clear(); }
  // Forgets the kept rows and gives their memory back (the shop is quiet).
  void forgetStored();
  // Whether a row of items or item_stock changed on the writer since the last call.
  bool takeItemsChanged() { return std::exchange(itemsChanged_, false); }

 private:
  struct Entry {
    std::int64_t stored = 0;
    std::int64_t moved = 0;
  };
  static void RowChanged(void* self, int, const char*, const char* table, long long rowid);

  const StockLedger& ledger_;
  Connection& writer_;
  std::unordered_map<std::int64_t, std::optional<Entry>> items_;  // nullopt: no such item
  // item_stock rows as stored, kept across batches (SQLite only).
  std::unordered_map<std::int64_t, std::int64_t> stored_;
  std::optional<std::int64_t> dataVersion_;
  bool itemsChanged_ = false;
};

}  // namespace orvo
