// SQL of retired items and of removing an item.
#include "shop/retired_item_store.h"

namespace orvo {
namespace {

constexpr char kColumns[] = "number, retired_at, \"user\", description, stock, csv";

RetiredItemRow Read(const Statement& s) {
  return {s.int64(0), s.text(1), s.text(2), s.text(3), s.int64(4), s.text(5)};
}

}  // namespace

Status DeleteItem(Connection& c, std::int64_t number) {
  // Both tables: PostgreSQL's trigger removes the stock row, SQLite's schema has none.
  auto stock = c.stmt("DELETE FROM item_stock WHERE number = ?1");
  if (!stock.ok()) return stock.status();
  (*stock)->bind(1, number);
  if (Status s = (*stock)->run(); !s.ok()) return s;
  auto item = c.stmt("DELETE FROM items WHERE number = ?1");
  if (!item.ok()) return item.status();
  (*item)->bind(1, number);
  return (*item)->run();
}

Status RetireItem(Connection& c, const RetiredItemRow& r) {
  auto s = c.stmt(
      "INSERT INTO retired_items(number, retired_at, \"user\", description, stock, csv) "
      "VALUES(?1, ?2, ?3, ?4, ?5, ?6)");
  if (!s.ok()) return s.status();
  (*s)->bind(1, r.number).bind(2, r.retiredAt).bind(3, r.user).bind(4, r.description);
  (*s)->bind(5, r.stock).bind(6, r.csv);
  if (Status st = (*s)->run(); !st.ok()) return st;
  return DeleteItem(c, r.number);
}

Result<std::optional<RetiredItemRow>> RetiredItemByNumber(Connection& c, std::int64_t number) {
  static const std::string sql =
      std::string("SELECT ") + kColumns + " FROM retired_items WHERE number = ?1";
  auto s = c.stmt(sql.c_str());
  if (!s.ok()) return s.status();
  (*s)->bind(1, number);
  std::optional<RetiredItemRow> row;
  if ((*s)->step()) row = Read(**s);
  if (!(*s)->status().ok()) return (*s)->status();
  (*s)->reset();
  return row;
}

Result<std::vector<RetiredItemRow>> RetiredItems(Connection& c, int limit) {
  static const std::string sql = std::string("SELECT ") + kColumns +
                                 " FROM retired_items ORDER BY retired_at DESC, number LIMIT ?1";
  auto s = c.stmt(sql.c_str());
  if (!s.ok()) return s.status();
  (*s)->bind(1, static_cast<std::int64_t>(limit));
  std::vector<RetiredItemRow> out;
  while ((*s)->step()) out.push_back(Read(**s));
  if (!(*s)->status().ok()) return (*s)->status();
  (*s)->reset();
  return out;
}

Status ForgetRetiredItem(Connection& c, std::int64_t number) {
  auto s = c.stmt("DELETE FROM retired_items WHERE number = ?1");
  if (!s.ok()) return s.status();
  (*s)->bind(1, number);
  return (*s)->run();
}

Result<bool> ItemEverSold(Connection& c, std::int64_t number) {
  auto s = c.stmt("SELECT EXISTS (SELECT 1 FROM transaction_lines WHERE item = ?1)");
  if (!s.ok()) return s.status();
  (*s)->bind(1, number);
  bool sold = false;
  if ((*s)->step()) sold = (*s)->int64(0) != 0;
  if (!(*s)->status().ok()) return (*s)->status();
  (*s)->reset();
  return sold;
}

}  // namespace orvo
