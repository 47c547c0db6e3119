// Per-batch stock ledger.
#include "service/batch_stock.h"

#include "shop/item_store.h"
#include "shop/stock_store.h"

namespace orvo {

Result<std::optional<std::int64_t>> BatchStock::stock(Connection& c, std::int64_t item) {
  auto it = items_.find(item);
  if (it == items_.end()) {
    auto stored = ItemStock(c, item);
    if (!stored.ok()) return stored.status();
    std::optional<Entry> entry;
    if (*stored) entry = Entry{**stored + ledger_.pending(item), 0};
    it = items_.emplace(item, entry).first;
  }
  if (!it->second) return std::optional<std::int64_t>();
  return std::optional<std::int64_t>(it->second->stored + it->second->moved);
}

Status BatchStock::load(Connection& c, const std::vector<std::int64_t>& items) {
  std::vector<std::int64_t> unseen;
  for (std::int64_t item : items) {
    if (!items_.count(item)) unseen.push_back(item);
  }
  if (unseen.empty()) return Status::Ok();
  auto stored = StockOfItems(c, unseen);
  if (!stored.ok()) return stored.status();
  for (std::int64_t item : unseen) {
    auto it = stored->find(item);
    std::optional<Entry> entry;
    if (it != stored->end()) entry = Entry{it->second + ledger_.pending(item), 0};
    items_.emplace(item, entry);
  }
  return Status::Ok();
}

void BatchStock::move(std::int64_t item, std::int64_t delta) {
  auto it = items_.find(item);
  if (it != items_.end() && it->second) it->second->moved += delta;
}

StockLedger::Moves BatchStock::moves() const {
  StockLedger::Moves out;
  for (const auto& [item, entry] : items_) {
    if (entry && entry->moved != 0) out.emplace(item, entry->moved);
  }
  return out;
}

}  // namespace orvo
