// SQL of the stock history and the low-stock list.
#include "shop/stock_history.h"

#include <algorithm>

#include "shop/item_fields.h"

namespace orvo {

// Reads an item's past stock moves and lists the items running low. StockHistory runs two queries,
// one over the transactions and one over the adjustments, puts their rows in one vector, sorts it
// by time and cuts it to the limit. LowStockItems chooses between two statements by whether a
// level is given. Both return the statement's error instead of a partial list.
Result<std::vector<StockMove>> StockHistory(Connection& c, std::int64_t item, int limit) {
  std::vector<StockMove> out;
  // The newest transactions of the item first, from the item's index, then their heads.
  auto sales = c.stmt(
      "SELECT t.number, t.committed_at, t.computer, t.clerk, CASE WHEN t.kind = 'refund' THEN 1 "
      "ELSE 0 END, t.items_faulty, m.units FROM (SELECT transaction_number, count(*) AS units "
      "FROM transaction_lines WHERE item = ?1 GROUP BY transaction_number "
      "ORDER BY transaction_number DESC LIMIT ?2) m "
      "JOIN transactions t ON t.number = m.transaction_number ORDER BY t.number DESC");
  if (!sales.ok()) return sales.status();
  (*sales)->bind(1, item).bind(2, static_cast<std::int64_t>(limit));
  while ((*sales)->step()) {
    const Statement& s = **sales;
    StockMove m;
    m.transaction = s.int64(0);
    m.at = s.text(1);
    m.who = s.text(2) + ", operator " + std::to_string(s.int64(3));
    const bool refund = s.int64(4) != 0;
    const bool faulty = s.int64(5) != 0;
    const std::int64_t units = s.int64(6);
    m.kind = !refund ? "Sale" : faulty ? "Refund (faulty, not back in stock)" : "Refund";
    // Three lines of the item give -3 in a sale, 3 in a refund and 0 in a faulty refund, which is
    // listed all the same.
    m.delta = !refund ? -units : faulty ? 0 : units;
    out.push_back(std::move(m));
  }
  if (!(*sales)->status().ok()) return (*sales)->status();
  (*sales)->reset();
  // The full limit applies here again, since the newest moves may all be adjustments; with a limit
  // of 50, up to 100 rows are merged and then cut.
  auto adjustments = c.stmt(
      "SELECT at, who, delta, reason FROM stock_adjustments WHERE item = ?1 "
      "ORDER BY id DESC LIMIT ?2");
  if (!adjustments.ok()) return adjustments.status();
  (*adjustments)->bind(1, item).bind(2, static_cast<std::int64_t>(limit));
  while ((*adjustments)->step()) {
    const Statement& s = **adjustments;
    // An empty name is the command line's (an import that set stock, the opening stock).
    const std::string who = s.text(1).empty() ? "command line" : s.text(1);
    out.push_back({s.text(0), "Adjustment", who, s.int64(2), 0, s.text(3)});
  }
  if (!(*adjustments)->status().ok()) return (*adjustments)->status();
  (*adjustments)->reset();
  // ISO 8601 UTC texts sort as their times.
  std::stable_sort(out.begin(), out.end(),
                   [](const StockMove& a, const StockMove& b) { return a.at > b.at; });
  // At equal times the stable sort leaves sales and refunds ahead of adjustments, so the
  // adjustment is the one cut first.
  if (out.size() > static_cast<std::size_t>(limit)) out.resize(static_cast<std::size_t>(limit));
  return out;
}

Result<std::vector<ItemRow>> LowStockItems(Connection& c, std::optional<std::int64_t> level,
                                           int limit) {
  // Equal stocks are ordered by item number, so that the limit cuts at the same item each time.
  static const std::string byLevel =
      ItemSelectSql(ItemFields()) + "WHERE s.stock <= ?1 ORDER BY s.stock, i.number LIMIT ?2";
  static const std::string byMinimum =
      ItemSelectSql(ItemFields()) +
      "WHERE s.stock <= i.min_order ORDER BY s.stock, i.number LIMIT ?1";
  auto s = c.stmt(level ? byLevel.c_str() : byMinimum.c_str());
  if (!s.ok()) return s.status();
  // The minimum comes from the item's own row, so byMinimum has no level to bind and its limit is
  // ?1 instead of ?2.
  if (level)
    (*s)->bind(1, *level).bind(2, static_cast<std::int64_t>(limit));
  else
    (*s)->bind(1, static_cast<std::int64_t>(limit));
  std::vector<ItemRow> out;
  while ((*s)->step()) out.push_back(ReadItemFields(**s));
  if (!(*s)->status().ok()) return (*s)->status();
  (*s)->reset();
  return out;
}

}  // namespace orvo
