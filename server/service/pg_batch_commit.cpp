// The reads of a batch of sales, in a few statements.
#include "service/pg_batch_commit.h"

#include <algorithm>

#include "shop/settings_store.h"
#include "shop/transaction_store.h"

namespace orvo {

// The flag active_ is set last, so after a failed read attempt() still answers nothing and the job
// asks the database.
Status BatchReads::readAhead(Connection& c, BatchStock& stock,
                             const std::vector<const SaleForecast*>& sales) {
  clear();
  if (sales.empty()) return Status::Ok();
  std::vector<AttemptKey> keys;
  std::vector<std::int64_t> items;
  bool anySale = false;
  for (const SaleForecast* sale : sales) {
    keys.push_back(sale->key);
    items.insert(items.end(), sale->items.begin(), sale->items.end());
    anySale = anySale || !sale->key.refund;
  }
  auto found = AttemptsOfTills(c, keys);
  if (!found.ok()) return found.status();
  // Keys were pushed in the order of sales, so a result's index picks its sale; a sale without a
  // result keeps the empty entry, meaning none stored.
  for (const SaleForecast* sale : sales) attempts_.emplace(sale, std::nullopt);
  for (auto& [index, attempt] : *found) attempts_[sales[index]] = std::move(attempt);
  if (anySale) {
    auto allow = SettingOn(c, "sell_out_of_stock");
    if (!allow.ok()) return allow.status();
    sellShort_ = *allow;
  }
  // std::unique drops only adjacent repeats, hence the sort: 7, 3, 7 becomes 3, 7.
  std::sort(items.begin(), items.end());
  items.erase(std::unique(items.begin(), items.end()), items.end());
  if (Status s = stock.load(c, items); !s.ok()) return s;
  auto number = NextTransactionNumber(c);
  if (!number.ok()) return number.status();
  nextNumber_ = *number;
  active_ = true;
  return Status::Ok();
}

void BatchReads::clear() {
  active_ = false;
  attempts_.clear();
  tillsSeen_.clear();
  sellShort_.reset();
  nextNumber_.reset();
}

std::optional<std::optional<StoredAttempt>> BatchReads::attempt(const SaleForecast& sale) {
  if (!active_) return std::nullopt;
  // Marks the till as seen even when the lookup below misses.
  const bool first = tillsSeen_.emplace(sale.key.till, sale.key.enrolled).second;
  // Found by address, so the caller must pass the same object it gave readAhead.
  auto it = attempts_.find(&sale);
  if (!first || it == attempts_.end()) return std::nullopt;
  return it->second;
}

void BatchReads::numbered(std::int64_t number) {
  // After 41 is stored, the next job gets 42 without a query.
  if (active_) nextNumber_ = number + 1;
}

}  // namespace orvo
