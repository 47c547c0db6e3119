// Pending stock moves of the writer.
#include "service/stock_ledger.h"

#include "shop/item_store.h"
#include "shop/settings_store.h"
#include "shop/stock_store.h"
#include "shop/transaction_store.h"

namespace orvo {
namespace {
constexpr const char* kThrough = "stock_through";

// Stores the last number used: if the next transaction is 101, the counter becomes 100. It must
// share a transaction with the stock it vouches for.
Status SetThrough(Connection& c) {
  auto next = NextTransactionNumber(c);
  if (!next.ok()) return next.status();
  return PutCounter(c, kThrough, *next - 1);
}
}  // namespace

// The lock spans both reads. With 10 stored and -3 pending the answer is 7; a fold between the two
// reads would give 10, as the pending move would be gone.
Result<std::optional<std::int64_t>> StockLedger::stock(Connection& c, std::int64_t item) const {
  std::lock_guard lock(mu_);
  auto stored = ItemStock(c, item);
  if (!stored.ok() || !*stored) return stored;
  return std::optional<std::int64_t>(**stored + pending(item));
}

Result<std::optional<std::int64_t>> StockLedger::stock(Connection& c, std::int64_t item,
                                                       std::int64_t stored,
                                                       std::uint64_t foldsBefore) const {
  // withPending() has released the mutex by the time it returns, so the slower path can lock it
  // again.
  if (auto now = withPending(item, stored, foldsBefore)) return now;
  return stock(c, item);
}

std::optional<std::int64_t> StockLedger::withPending(std::int64_t item, std::int64_t stored,
                                                     std::uint64_t foldsBefore) const {
  std::lock_guard lock(mu_);
  if (folds_.load(std::memory_order_relaxed) != foldsBefore) return std::nullopt;
  return stored + pending(item);
}

void StockLedger::add(const Moves& batch) {
  if (batch.empty()) return;
  std::lock_guard lock(mu_);
  // Set only by the first move after a fold, so later batches do not postpone the write.
  if (moves_.empty()) since_ = Clock::now();
  for (const auto& [item, delta] : batch) moves_[item] += delta;
}

// Leaves moves_ untouched, so a transaction that fails loses nothing. Moves that cancel out, such
// as -3 pending and +3 in `more`, write no row.
Status StockLedger::writeAll(Connection& c, const Moves& more) {
  Moves sums;
  for (const auto& [item, delta] : moves_) {
    auto extra = more.find(item);
    const std::int64_t sum = delta + (extra == more.end() ? 0 : extra->second);
    if (sum != 0) sums.emplace(item, sum);
  }
  // Items that are also pending were summed in the first loop; taking them here would count them
  // twice.
  for (const auto& [item, delta] : more) {
    if (delta != 0 && !moves_.count(item)) sums.emplace(item, delta);
  }
  // On PostgreSQL every statement is a round trip: the stock and its counter go as one.
  if (c.postgres()) return AddStocksThrough(c, sums, kThrough);
  if (Status s = AddStocks(c, sums); !s.ok()) return s;
  return SetThrough(c);
}

Status StockLedger::commitFolded(Connection& c) {
  std::unique_lock lock(mu_, std::defer_lock);
  if (!moves_.empty()) lock.lock();  // only readers of pending moves need to wait
  auto commit = c.stmt("COMMIT");
  if (!commit.ok()) return commit.status();
  if (Status s = (*commit)->run(); !s.ok()) return s;
  if (!moves_.empty()) {
    Moves().swap(moves_);  // its buckets too: after a rush they are many
    folds_.fetch_add(1, std::memory_order_release);
  }
  return Status::Ok();
}

Status RecoverStock(Connection& c) {
  // The counter is read under the shop's write lock: another server committing meanwhile
  // moves it with its stock, and what it has moved must not be added again.
  Transaction txn(c.db());
  if (Status s = txn.begin(); !s.ok()) return s;
  auto through = Counter(c, kThrough, -1);
  if (!through.ok()) return through.status();
  if (*through >= 0) {
    if (Status s = AddStockOfTransactionsAfter(c, *through); !s.ok()) return s;
  }
  if (Status s = SetThrough(c); !s.ok()) return s;
  return txn.commit();
}

}  // namespace orvo
