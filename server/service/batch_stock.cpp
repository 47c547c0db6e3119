// Per-batch stock ledger.
#include "service/batch_stock.h"

#include <cstring>

#include "shop/item_store.h"
#include "shop/stock_store.h"

namespace orvo {
namespace {
// Rows kept at most: a few MiB, far more than the hot items of any shop.
constexpr std::size_t kMaxStored = 1 << 16;
}  // namespace

BatchStock::BatchStock(const StockLedger& ledger, Connection& writer)
    : ledger_(ledger), writer_(writer) {
  // The hook holds a pointer to this object, which is why it cannot be copied and why the writer
  // must outlive it. Without SQLite there is no hook to set.
  if (const SqliteDb* db = writer_.sqlite()) db->onRowChange(&BatchStock::RowChanged, this);
}

BatchStock::~BatchStock() {
  if (const SqliteDb* db = writer_.sqlite()) db->onRowChange(nullptr, nullptr);
}

// Runs inside the writer's own statements. The rowid of item_stock serves as the item number; a
// change to items leaves the kept stock alone and only sets the flag.
void BatchStock::RowChanged(void* self, int, const char*, const char* table, long long rowid) {
  auto* me = static_cast<BatchStock*>(self);
  if (std::strcmp(table, "item_stock") == 0) {
    me->stored_.erase(rowid);
    me->itemsChanged_ = true;
  } else if (std::strcmp(table, "items") == 0) {
    me->itemsChanged_ = true;
  }
}

// data_version changes when another connection commits, not for the writer's own changes, which
// the hook handles. Read inside the write transaction, it holds for the whole batch.
Status BatchStock::begin(Connection& c) {
  if (c.sqlite() == nullptr) return Status::Ok();
  auto s = c.stmt("PRAGMA data_version");
  if (!s.ok()) return s.status();
  if (!(*s)->step())
    return (*s)->status().ok() ? Status::IoError("no data_version") : (*s)->status();
  const std::int64_t version = (*s)->int64(0);
  (*s)->reset();
  // Someone else wrote to the shop (an import, an edit): its stock may have changed.
  if (dataVersion_ != version) stored_.clear();
  dataVersion_ = version;
  return Status::Ok();
}

// The first question for an item fixes its base for the batch: 10 stored with -3 pending gives 7,
// and a move of -2 then answers 5. An unknown item is remembered as well.
Result<std::optional<std::int64_t>> BatchStock::stock(Connection& c, std::int64_t item) {
  auto it = items_.find(item);
  if (it == items_.end()) {
    std::optional<std::int64_t> stored;
    if (auto kept = stored_.find(item); kept != stored_.end()) {
      stored = kept->second;
    } else {
      auto read = ItemStock(c, item);
      if (!read.ok()) return read.status();
      stored = *read;
      if (stored && c.sqlite() != nullptr) {
        // A full cache is emptied at once, without tracking which rows are old.
        if (stored_.size() >= kMaxStored) stored_.clear();
        stored_.emplace(item, *stored);
      }
    }
    std::optional<Entry> entry;
    // Pending moves go into the batch's entry, never into stored_, since they change between
    // batches.
    if (stored) entry = Entry{*stored + ledger_.pending(item), 0};
    it = items_.emplace(item, entry).first;
  }
  if (!it->second) return std::optional<std::int64_t>();
  return std::optional<std::int64_t>(it->second->stored + it->second->moved);
}

Status BatchStock::load(Connection& c, const std::vector<std::int64_t>& items) {
  // On SQLite a seek costs no round trip, and stock() finds most rows kept.
  if (c.sqlite() != nullptr) return Status::Ok();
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
    // An item listed twice keeps its first entry.
    items_.emplace(item, entry);
  }
  return Status::Ok();
}

void BatchStock::move(std::int64_t item, std::int64_t delta) {
  auto it = items_.find(item);
  if (it != items_.end() && it->second) it->second->moved += delta;
}

// A sale and a refund of 2 cancel out and cause no write.
StockLedger::Moves BatchStock::moves() const {
  StockLedger::Moves out;
  for (const auto& [item, entry] : items_) {
    if (entry && entry->moved != 0) out.emplace(item, entry->moved);
  }
  return out;
}

void BatchStock::forgetStored() {
  // Swapping with an empty map frees the bucket array too, which clear() may keep.
  std::unordered_map<std::int64_t, std::int64_t>().swap(stored_);
  dataVersion_.reset();
}

}  // namespace orvo
