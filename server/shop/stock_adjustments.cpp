// SQL of stock_adjustments and the stock each item must have.
#include "shop/stock_adjustments.h"

#include <ctime>

#include "store/utc_stamp.h"

namespace orvo {

// Keeps the record of stock changes that are not sales or refunds, and checks the stored stock
// against it. RecordStockAdjustment adds one row per change and writes nothing for a zero delta;
// it leaves item_stock alone, so the caller has to move the stock in the same transaction.
// StockDrifts sums those rows and the transaction lines per item and returns the items whose
// stored stock differs.
Status RecordStockAdjustment(Connection& c, std::int64_t item, std::int64_t delta,
                             const std::string& who, const std::string& reason) {
  if (delta == 0) return Status::Ok();
  auto s = c.stmt(
      "INSERT INTO stock_adjustments(item, delta, at, who, reason) VALUES(?1, ?2, ?3, ?4, ?5)");
  if (!s.ok()) return s.status();
  (*s)->bind(1, item).bind(2, delta).bind(3, UtcStamp()).bind(4, who).bind(5, reason);
  return (*s)->run();
}

// Each side is summed in its own subquery before the join, so that several adjustments do not
// multiply an item's lines. An opening stock of 10, three units sold and one returned in good
// order give 8 as expected.
Result<std::vector<StockDrift>> StockDrifts(const Database& db) {
  // A sale takes one unit per line, a refund gives it back unless the goods were faulty.
  auto s = db.prepareStatement(
      "SELECT s.number, s.stock, coalesce(a.total, 0) + coalesce(m.moved, 0) FROM item_stock s "
      "LEFT JOIN (SELECT item, sum(delta) AS total FROM stock_adjustments GROUP BY item) a "
      "ON a.item = s.number "
      "LEFT JOIN (SELECT l.item AS item, sum(CASE WHEN t.kind = 'sale' THEN -1 "
      "WHEN t.items_faulty = 0 THEN 1 ELSE 0 END) AS moved "
      "FROM transaction_lines l JOIN transactions t ON t.number = l.transaction_number "
      "WHERE t.number <= coalesce((SELECT value FROM counters WHERE name = 'stock_through'), -1) "
      "GROUP BY l.item) m ON m.item = s.number "
      "WHERE s.stock <> coalesce(a.total, 0) + coalesce(m.moved, 0) ORDER BY s.number");
  if (!s.ok()) return s.status();
  std::vector<StockDrift> out;
  while ((*s)->step()) out.push_back({(*s)->int64(0), (*s)->int64(1), (*s)->int64(2)});
  if (!(*s)->status().ok()) return (*s)->status();
  return out;
}

}  // namespace orvo
