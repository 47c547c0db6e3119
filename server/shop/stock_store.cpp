// item_stock read and moved for a whole batch.
#include "shop/stock_store.h"

#include <algorithm>
#include <string>
#include <utility>

#include "shop/item_store.h"

namespace orvo {
namespace {

// "{1,2,3}": a bigint[] parameter in PostgreSQL's text form (only digits and signs).
std::string ArrayText(const std::vector<std::int64_t>& values) {
  // No values give "{}", an empty array; 3 and -1 give "{3,-1}".
  std::string out = "{";
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i) out += ',';
    out += std::to_string(values[i]);
  }
  return out + "}";
}

}  // namespace

Result<std::unordered_map<std::int64_t, std::int64_t>> StockOfItems(
    Connection& c, const std::vector<std::int64_t>& items) {
  std::unordered_map<std::int64_t, std::int64_t> out;
  if (!c.postgres()) {
    for (std::int64_t item : items) {
      auto stock = ItemStock(c, item);
      if (!stock.ok()) return stock.status();
      // An item without stock data is left out, not reported as 0, so callers can tell the two
      // apart. A repeated item changes nothing, as emplace keeps the first entry.
      if (*stock) out.emplace(item, **stock);
    }
    return out;
  }
  // The answer for no items is known, so the round trip is saved.
  if (items.empty()) return out;
  auto s = c.stmt("SELECT number, stock FROM item_stock WHERE number = ANY(?1::bigint[])");
  if (!s.ok()) return s.status();
  (*s)->bind(1, ArrayText(items));
  while ((*s)->step()) out.emplace((*s)->int64(0), (*s)->int64(1));
  if (!(*s)->status().ok()) return (*s)->status();
  (*s)->reset();
  return out;
}

namespace {

// Fills both texts in one pass, so that entry k of each belongs to the same item; unnest in
// AddStocksThrough pairs them by position. Deltas of -2 for item 7 and 1 for item 9 give "{7,9}"
// with "{-2,1}", or both reversed, as the map has no fixed order.
void Split(const std::unordered_map<std::int64_t, std::int64_t>& deltas, std::string& items,
           std::string& amounts) {
  std::vector<std::int64_t> i, a;
  for (const auto& [item, delta] : deltas) {
    i.push_back(item);
    a.push_back(delta);
  }
  items = ArrayText(i);
  amounts = ArrayText(a);
}

}  // namespace

Status AddStocks(Connection& c, const std::unordered_map<std::int64_t, std::int64_t>& deltas) {
  // In item order, so that the table's pages are visited once each, in order.
  std::vector<std::pair<std::int64_t, std::int64_t>> sorted(deltas.begin(), deltas.end());
  std::sort(sorted.begin(), sorted.end());
  for (const auto& [item, delta] : sorted) {
    // Stops at the first error; deltas added before it are not undone here.
    if (Status s = AddStock(c, item, delta); !s.ok()) return s;
  }
  return Status::Ok();
}

// PostgreSQL carries out the UPDATE in `moved` although the INSERT never reads from it. If the
// highest transaction is 120, the counter becomes 120; with no transactions and first_transaction
// at 1000 it becomes 999, and with neither it becomes 0.
Status AddStocksThrough(Connection& c, const std::unordered_map<std::int64_t, std::int64_t>& deltas,
                        const char* through) {
  std::string items, amounts;
  Split(deltas, items, amounts);
  // As NextTransactionNumber less one: the highest number, or before any the first less one.
  auto s = c.stmt(
      "WITH moved AS (UPDATE item_stock SET stock = item_stock.stock + m.delta "
      "FROM unnest(?1::bigint[], ?2::bigint[]) AS m(number, delta) "
      "WHERE item_stock.number = m.number) "
      "INSERT INTO counters(name, value) VALUES(?3, coalesce((SELECT max(number) FROM "
      "transactions), coalesce((SELECT value FROM counters WHERE name = 'first_transaction'), 1) "
      "- 1)) ON CONFLICT(name) DO UPDATE SET value = excluded.value");
  if (!s.ok()) return s.status();
  (*s)->bind(1, items).bind(2, amounts).bind(3, through);
  return (*s)->run();
}

}  // namespace orvo
