// Stock moves of committed sales that item_stock does not hold yet. Under load the writer
// keeps the moves of many batches here and writes their sums now and then in one go (when
// the queue runs dry, or at least every five seconds), instead of rewriting the pages of
// every item a batch sold. The counter "stock_through" says up to which transaction item_stock is
// complete; a server that stopped with moves pending adds them again from the stored lines
// when it opens the shop.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "store/connection.h"

namespace orvo {

class StockLedger {
 public:
  using Moves = std::unordered_map<std::int64_t, std::int64_t>;

  // A reader's stock of an item: what `c` reads stored and the pending moves, together (no
  // fold can slip in between); nullopt when there is no such item.
  Result<std::optional<std::int64_t>> stock(Connection& c, std::int64_t item) const;
  // Folds committed so far. A reader that took it before its statement began can add the
  // pending moves to the stock that statement read, if no fold came in between.
  std::uint64_t folds() const { return folds_.load(std::memory_order_acquire); }
  // `stored` is the item's stock as a statement read it, begun after folds() returned
  // `foldsBefore`; a fold since then makes it read the stock again.
  Result<std::optional<std::int64_t>> stock(Connection& c, std::int64_t item, std::int64_t stored,
                                            std::uint64_t foldsBefore) const;
  // As above without a connection: nullopt when a fold came in between.
  std::optional<std::int64_t> withPending(std::int64_t item, std::int64_t stored,
                                          std::uint64_t foldsBefore) const;
  // Units moved and not yet stored; the writer reads it without a lock (only it changes it).
  std::int64_t pending(std::int64_t item) const {
    auto it = moves_.find(item);
    return it == moves_.end() ? 0 : it->second;
  }
  bool empty() const { return moves_.empty(); }
  std::size_t size() const { return moves_.size(); }
  // Whether the oldest pending move has waited long enough to be written.
  bool due() const { return !moves_.empty() && Clock::now() - since_ >= kMaxAge; }

  // The writer: after a batch committed, its moves.
  void add(const Moves& batch);
  // The writer, inside a transaction: adds every pending move (and `more`) to item_stock and
  // sets stock_through. The pending moves are dropped by commitFolded().
  Status writeAll(Connection& c, const Moves& more);
  // The writer: COMMITs the transaction that wrote them, and drops them, with no reader in
  // between. A failed commit leaves the moves pending.
  Status commitFolded(Connection& c);

  static constexpr std::chrono::milliseconds kMaxAge{5000};

 private:
  using Clock = std::chrono::steady_clock;
  // A plain mutex, held briefly by each side: a reader-preferring lock could keep the
  // writer's fold waiting behind a stream of lookups.
  mutable std::mutex mu_;
  Moves moves_;
  std::atomic<std::uint64_t> folds_{0};  // changed with moves_ under mu_
  Clock::time_point since_;
};

// After a restart: the moves of the transactions above stock_through, from their lines.
Status RecoverStock(Connection& c);

}  // namespace orvo
