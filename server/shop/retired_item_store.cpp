// SQL of retired items and of removing an item.
#include "shop/retired_item_store.h"

#include "shop/field_sql.h"
#include "store/query_rows.h"

namespace orvo {

// Moves items out of the items table into retired_items, and reads or drops the copies kept there.
// The field table below is the one source for the INSERT, the SELECT list and the reading of rows,
// so a new column is added there and in RetiredItemRow. RetireItem writes the copy and then uses
// DeleteItem, several statements that hold together only inside the caller's transaction.
const FieldTable<RetiredItemRow>& RetiredItemFields() {
  using K = FieldKind;
  using R = RetiredItemRow;
  static const FieldTable<R> table = {
      {"number", "number", K::kWhole, 0, 0, nullptr, false, true, Member<&R::number>()},
      {"retired_at", "retired_at", K::kText, 0, 0, nullptr, false, true, Member<&R::retiredAt>()},
      {"user", "user", K::kText, 0, 0, nullptr, false, true, Member<&R::user>()},
      {"description", "description", K::kText, 0, 0, nullptr, false, true,
       Member<&R::description>()},
      {"stock", "stock", K::kWhole, 0, 0, nullptr, false, true, Member<&R::stock>()},
      {"csv", "csv", K::kText, 0, 0, nullptr, false, true, Member<&R::csv>()},
  };
  return table;
}

namespace {

RetiredItemRow Read(const Statement& s) {
  RetiredItemRow r;
  ReadFields(RetiredItemFields(), s, r);
  return r;
}

// `after` is appended straight to the table name and so must start with a space. The columns carry
// the table's name because a bare user in PostgreSQL means the session's user, not a column.
std::string Selected(const char* after) {
  return "SELECT " + SelectList(RetiredItemFields(), "retired_items.") + " FROM retired_items" +
         after;
}

}  // namespace

// Does not check for sales itself; ItemEverSold answers that. If the second DELETE fails, the
// stock row is already gone until the caller rolls back.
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
  // Static, so the text keeps one address between calls, by which the connection's cache knows the
  // statement.
  static const std::string sql = "INSERT INTO retired_items(" +
                                 ColumnList(RetiredItemFields(), true) + ") VALUES(" +
                                 Placeholders(OwnFieldCount(RetiredItemFields())) + ")";
  auto s = c.stmt(sql.c_str());
  if (!s.ok()) return s.status();
  BindFields(RetiredItemFields(), **s, r);
  // The copy must be stored before the item is deleted; a failed insert returns here with the item
  // untouched.
  if (Status st = (*s)->run(); !st.ok()) return st;
  return DeleteItem(c, r.number);
}

Result<std::optional<RetiredItemRow>> RetiredItemByNumber(Connection& c, std::int64_t number) {
  static const std::string sql = Selected(" WHERE number = ?1");
  auto s = c.stmt(sql.c_str());
  if (!s.ok()) return s.status();
  (*s)->bind(1, number);
  std::optional<RetiredItemRow> row;
  if ((*s)->step()) row = Read(**s);
  if (!(*s)->status().ok()) return (*s)->status();
  (*s)->reset();
  return row;
}

// The time is ISO 8601 text, so sorting it as text sorts by time, and the number settles ties. The
// limit is bound as given: 0 returns no rows.
Result<std::vector<RetiredItemRow>> RetiredItems(Connection& c, int limit) {
  static const std::string sql = Selected(" ORDER BY retired_at DESC, number LIMIT ?1");
  auto s = c.stmt(sql.c_str());
  if (!s.ok()) return s.status();
  (*s)->bind(1, static_cast<std::int64_t>(limit));
  return CollectRows<std::vector<RetiredItemRow>>(
      **s, [](const Statement& row, auto& out) { out.push_back(Read(row)); });
}

// Drops only the copy and its CSV text; nothing is put back into items, so a restore has to store
// the item itself.
Status ForgetRetiredItem(Connection& c, std::int64_t number) {
  auto s = c.stmt("DELETE FROM retired_items WHERE number = ?1");
  if (!s.ok()) return s.status();
  (*s)->bind(1, number);
  return (*s)->run();
}

// EXISTS yields one row whether or not a line matches, and the database can stop at the first
// match instead of counting them all.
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
