// SQL of the items table.
#include "shop/item_store.h"

#include "platform/base/cp1252.h"
#include "shop/field_update.h"
#include "shop/item_fields.h"
#include "shop/stock_adjustments.h"
#include "store/utc_stamp.h"

namespace orvo {
namespace {

// Every field of the table, from items `i` joined with its stock `s`; texts made once.
const std::string& Select() {
  static const std::string sql = ItemSelectSql(ItemFields());
  return sql;
}
const std::string& Values() {
  static const std::string sql = ItemValuesSql(ItemFields());
  return sql;
}

// A statement text made from the field table once, at its first use (the connection's cache
// knows a prepared statement by the text's address).
#define ITEM_SQL(before, fields, after)                                  \
  ([]() -> const char* {                                                 \
    static const std::string sql = std::string(before) + fields + after; \
    return sql.c_str();                                                  \
  }())

ItemRow ReadItem(const Statement& s) { return ReadItemFields(s); }

Result<std::optional<ItemRow>> One(Statement* s) {
  std::optional<ItemRow> row;
  if (s->step()) row = ReadItem(*s);
  if (!s->status().ok()) return s->status();
  s->reset();
  return row;
}

Result<std::vector<ItemRow>> Many(Statement* s) {
  std::vector<ItemRow> rows;
  while (s->step()) rows.push_back(ReadItem(*s));
  if (!s->status().ok()) return s->status();
  s->reset();
  return rows;
}

// Blob bound for "begins with": every fold starting with `prefix` sorts below prefix + 0xFF
// (folded texts never hold 0xFF).
std::string PrefixEnd(const std::string& prefix) { return prefix + '\xFF'; }

constexpr int kAllCategories = 18;

}  // namespace

Result<std::optional<ItemRow>> ItemByNumber(Connection& c, std::int64_t number) {
  auto s = c.stmt(ITEM_SQL("", Select(), "WHERE i.number = ?1"));
  if (!s.ok()) return s.status();
  (*s)->bind(1, number);
  return One(*s);
}

Result<std::vector<ItemRow>> ItemsByDescription(Connection& c, std::string_view prefixUtf8,
                                                std::int64_t after, int count) {
  const std::string fold = UpperCaseUtf8ToCp1252(prefixUtf8);
  const std::string end = PrefixEnd(fold);
  // The walk continues after (description, number) of item `after`: first the items of that
  // very description with a higher number, then the descriptions above it, as one seek of
  // the description index (which holds the number in its order), so a walk costs the same
  // at every step. A removed item continues from the prefix; an item that sorts below the
  // prefix leaves every match after it.
  auto s = c.stmt(ITEM_SQL(
      "WITH a(f) AS (SELECT coalesce((SELECT description_fold FROM items WHERE number = ?2), ?1)), "
      "b(f, n) AS (SELECT CASE WHEN f >= ?1 THEN f ELSE ?1 END, "
      "CASE WHEN f >= ?1 THEN ?2 ELSE -9223372036854775807 - 1 END FROM a) ",
      Select(),
      "WHERE i.description_fold >= (SELECT f FROM b) AND i.description_fold < ?3 "
      "AND (i.description_fold > (SELECT f FROM b) OR i.number > (SELECT n FROM b)) "
      "ORDER BY i.description_fold, i.number LIMIT ?4"));
  if (!s.ok()) return s.status();
  (*s)->bindBlob(1, fold.data(), fold.size()).bind(2, after > 0 ? after : INT64_MIN);
  (*s)->bindBlob(3, end.data(), end.size()).bind(4, count);
  return Many(*s);
}

Result<std::optional<ItemRow>> ItemByDescription(Connection& c, std::string_view prefixUtf8,
                                                 std::int64_t after) {
  auto rows = ItemsByDescription(c, prefixUtf8, after, 1);
  if (!rows.ok()) return rows.status();
  if (rows->empty()) return std::optional<ItemRow>();
  return std::optional<ItemRow>(std::move(rows->front()));
}

Result<std::optional<ItemRow>> ItemByOrderCode(Connection& c, std::string_view codeUtf8) {
  const std::string fold = UpperCaseUtf8ToCp1252(codeUtf8);
  auto s = c.stmt(ITEM_SQL("", Select(), "WHERE i.order_code_fold = ?1 ORDER BY i.number LIMIT 1"));
  if (!s.ok()) return s.status();
  (*s)->bindBlob(1, fold.data(), fold.size());
  return One(*s);
}

Result<std::optional<ItemRow>> ItemBySkuEqual(Connection& c, std::string_view textUtf8) {
  const std::string fold = UpperCaseUtf8ToCp1252(textUtf8);
  if (fold.empty()) return std::optional<ItemRow>();
  // sku_fold is the four folded SKUs, each followed by a NUL: an equal SKU is the first one
  // (the text and a NUL at the start) or a later one (the text between NULs).
  const std::string first = fold + '\0';
  const std::string later = '\0' + fold + '\0';
  if (fold.size() < kTrigramLength) {
    auto s = c.stmt(ITEM_SQL("", Select(),
                             "WHERE instr(i.sku_fold, ?1) = 1 OR instr(i.sku_fold, ?2) > 0 "
                             "ORDER BY i.number LIMIT 1"));
    if (!s.ok()) return s.status();
    (*s)->bindBlob(1, first.data(), first.size()).bindBlob(2, later.data(), later.size());
    return One(*s);
  }
  // A scanned barcode: the trigram index names the few items that hold the text at all.
  auto s = c.stmt(ITEM_SQL("", Select(),
                           "WHERE i.number = (SELECT f.rowid FROM item_sku_search f "
                           "JOIN items k ON k.number = f.rowid WHERE item_sku_search MATCH ?3 "
                           "AND (instr(k.sku_fold, ?1) = 1 OR instr(k.sku_fold, ?2) > 0) "
                           "ORDER BY f.rowid LIMIT 1)"),
                  ITEM_SQL("", Select(),
                           "WHERE encode(i.sku_fold, 'escape') LIKE ?3 "
                           "AND (instr(i.sku_fold, ?1) = 1 OR instr(i.sku_fold, ?2) > 0) "
                           "ORDER BY i.number LIMIT 1"));
  if (!s.ok()) return s.status();
  (*s)->bindBlob(1, first.data(), first.size()).bindBlob(2, later.data(), later.size());
  (*s)->bind(3, c.postgres() ? TrigramLikePattern(fold) : TrigramPhrase(fold));
  return One(*s);
}

Result<std::optional<ItemRow>> ItemBySku(Connection& c, std::string_view textUtf8,
                                         std::int64_t after) {
  const std::string fold = UpperCaseUtf8ToCp1252(textUtf8);
  const std::int64_t from = after < 0 ? 0 : after;
  if (fold.size() < kTrigramLength) {
    // Too short for the trigram index: the next item in number order that holds it, which
    // for one or two characters is seldom far.
    auto s = c.stmt(ITEM_SQL("", Select(),
                             "WHERE i.number > ?2 AND instr(i.sku_fold, ?1) > 0 ORDER BY i.number "
                             "LIMIT 1"));
    if (!s.ok()) return s.status();
    (*s)->bindBlob(1, fold.data(), fold.size()).bind(2, from);
    return One(*s);
  }
  // The index finds the candidates in number order; the folded SKUs confirm them.
  auto s =
      c.stmt(ITEM_SQL("", Select(),
                      "WHERE i.number = (SELECT f.rowid FROM item_sku_search f "
                      "JOIN items k ON k.number = f.rowid WHERE item_sku_search MATCH ?1 "
                      "AND f.rowid > ?2 AND instr(k.sku_fold, ?3) > 0 ORDER BY f.rowid LIMIT 1)"),
             ITEM_SQL("", Select(),
                      "WHERE encode(i.sku_fold, 'escape') LIKE ?1 AND i.number > ?2 "
                      "AND instr(i.sku_fold, ?3) > 0 ORDER BY i.number LIMIT 1"));
  if (!s.ok()) return s.status();
  const std::string phrase = c.postgres() ? TrigramLikePattern(fold) : TrigramPhrase(fold);
  (*s)->bind(1, phrase).bind(2, from).bindBlob(3, fold.data(), fold.size());
  return One(*s);
}

Result<std::vector<ItemRow>> ItemsFrom(Connection& c, int category, std::int64_t from, int count) {
  // Two statements, so that each is served by its index: the whole shop by number, one
  // category by (category, number).
  Result<Statement*> s =
      category == kAllCategories
          ? c.stmt(ITEM_SQL("", Select(), "WHERE i.number >= ?2 ORDER BY i.number LIMIT ?3"))
          : c.stmt(ITEM_SQL("", Select(),
                            "WHERE i.category = ?1 AND i.number >= ?2 ORDER BY i.number LIMIT ?3"));
  if (!s.ok()) return s.status();
  (*s)->bind(1, category).bind(2, from).bind(3, count);
  return Many(*s);
}

Result<std::vector<ItemRow>> ItemsBefore(Connection& c, int category, std::int64_t before,
                                         int count) {
  Result<Statement*> s =
      category == kAllCategories
          ? c.stmt(ITEM_SQL("SELECT * FROM (", Select(),
                            "WHERE i.number < ?2 ORDER BY i.number DESC LIMIT ?3) AS page "
                            "ORDER BY number"))
          : c.stmt(
                ITEM_SQL("SELECT * FROM (", Select(),
                         "WHERE i.category = ?1 AND i.number < ?2 ORDER BY i.number DESC LIMIT ?3) "
                         "AS page ORDER BY number"));
  if (!s.ok()) return s.status();
  (*s)->bind(1, category).bind(2, before).bind(3, count);
  return Many(*s);
}

Result<std::vector<ItemRow>> AllItems(Connection& c) {
  auto s = c.stmt(ITEM_SQL("", Select(), "ORDER BY i.number"));
  if (!s.ok()) return s.status();
  return Many(*s);
}

namespace {

// Writes the row with `items` and `stock`, statements of Values() and of (number, stock).
Status WriteItem(Statement& items, Statement& stock, const ItemRow& r) {
  BindItemFields(items, r);
  if (Status s = items.run(); !s.ok()) return s;
  stock.bind(1, r.number).bind(2, r.stock);
  return stock.run();
}

}  // namespace

Status UpsertItem(Connection& c, const ItemRow& r) {
  auto before = ItemStock(c, r.number);
  if (!before.ok()) return before.status();
  auto items = c.stmt(ITEM_SQL("INSERT OR REPLACE INTO items", Values(), ""));
  if (!items.ok()) return items.status();
  auto stock = c.stmt(
      "INSERT INTO item_stock(number, stock) VALUES(?1, ?2) "
      "ON CONFLICT(number) DO UPDATE SET stock = excluded.stock");
  if (!stock.ok()) return stock.status();
  if (Status s = WriteItem(**items, **stock, r); !s.ok()) return s;
  // The stock it sets is on record, so that check can tell it from drift.
  return RecordStockAdjustment(c, r.number, r.stock - (*before ? **before : 0), "",
                               *before ? "stock set by a whole-row write" : "opening stock");
}

Status UpdateItemFields(Connection& c, const ItemRow& r, const std::set<std::string>& names) {
  std::set<std::string> own = names;
  own.erase("stock");  // moved by sales and adjustments only
  std::vector<std::pair<const char*, std::string>> derived;
  if (own.count("description"))
    derived.push_back({"description_fold", FoldedCp1252(r.description)});
  if (own.count("sku1") || own.count("sku2") || own.count("sku3") || own.count("sku4"))
    derived.push_back({"sku_fold", ItemSkuFold(r)});
  if (own.count("order_code")) derived.push_back({"order_code_fold", FoldedCp1252(r.orderCode)});
  return UpdateFields(c, "items", ItemFields(), r, r.number, own, derived);
}

Result<ItemBulkLoad> ItemBulkLoad::Begin(Connection& c) {
  // PostgreSQL's trigram index is kept by the index itself, with no per-statement segments
  // to merge: rows go in one by one as any other write.
  if (c.postgres()) return ItemBulkLoad(c, {}, false);
  auto any = c.stmt("SELECT EXISTS (SELECT 1 FROM items) OR EXISTS (SELECT 1 FROM item_stock)");
  if (!any.ok()) return any.status();
  const bool fresh = (*any)->step() && (*any)->int64(0) == 0;
  if (!(*any)->status().ok()) return (*any)->status();
  (*any)->reset();
  // Descriptions and order codes come in any order; categories are few, each written in
  // number order.
  auto lifted =
      fresh ? LiftedSchema::Lift(
                  c.db(), {"items_sku_search_replace", "items_sku_search_insert",
                           "items_description_search_replace", "items_description_search_insert",
                           "items_by_description", "items_by_order_code"})
            : LiftedSchema::Lift(
                  c.db(), {"items_sku_search_replace", "items_sku_search_insert",
                           "items_description_search_replace", "items_description_search_insert"});
  if (!lifted.ok()) return lifted.status();
  if (!fresh) {
    // Each item written, with the SKUs the index holds for it (NULL for a new item): the
    // first write of a number in the load notes them, before it replaces the row.
    for (const char* sql :
         {"CREATE TEMP TABLE bulk_items(number INTEGER PRIMARY KEY, sku1, sku2, sku3, sku4, "
          "description)",
          "CREATE TEMP TRIGGER bulk_items_note BEFORE INSERT ON main.items BEGIN "
          "INSERT OR IGNORE INTO bulk_items(number, sku1, sku2, sku3, sku4, description) "
          "SELECT new.number, i.sku1, i.sku2, i.sku3, i.sku4, i.description FROM (SELECT 1) "
          "LEFT JOIN items i ON i.number = new.number; END"}) {
      if (Status s = c.db().exec(sql); !s.ok()) return s;
    }
  }
  return ItemBulkLoad(c, std::move(lifted).value(), fresh);
}

Status ItemBulkLoad::put(const ItemRow& item) {
  // Into an empty shop, a number above every one written so far is new: a plain insert,
  // which unlike a replacement needs no undo of its own should it fail halfway.
  if (!fresh_ || item.number <= last_) return UpsertItem(*c_, item);
  last_ = item.number;
  if (!insertItem_) {
    // Kept for the whole load: each write leaves them reset.
    auto items = c_->stmt(ITEM_SQL("INSERT INTO items", Values(), ""));
    if (!items.ok()) return items.status();
    auto stock = c_->stmt("INSERT INTO item_stock(number, stock) VALUES(?1, ?2)");
    if (!stock.ok()) return stock.status();
    insertItem_ = *items;
    insertStock_ = *stock;
  }
  return WriteItem(*insertItem_, *insertStock_, item);
}

Status ItemBulkLoad::finish() {
  if (c_->postgres()) return Status::Ok();
  // The segments a bulk write leaves are merged less eagerly while it runs (4 is FTS5's
  // own setting, which later writes keep merging by).
  const char* const mergeLess =
      "INSERT INTO item_sku_search(item_sku_search, rank) VALUES('automerge', 16)";
  const char* const mergeAsEver =
      "INSERT INTO item_sku_search(item_sku_search, rank) VALUES('automerge', 4)";
  const std::initializer_list<const char*> fresh = {
      mergeLess,
      "INSERT INTO item_sku_search(rowid, sku1, sku2, sku3, sku4) "
      "SELECT number, orvo_fold(sku1), orvo_fold(sku2), orvo_fold(sku3), orvo_fold(sku4) "
      "FROM items ORDER BY number",
      "INSERT INTO item_description_search(rowid, description) "
      "SELECT number, orvo_fold(description) FROM items ORDER BY number",
      mergeAsEver};
  const std::initializer_list<const char*> written = {
      mergeLess,
      "INSERT INTO item_sku_search(item_sku_search, rowid, sku1, sku2, sku3, sku4) "
      "SELECT 'delete', number, orvo_fold(sku1), orvo_fold(sku2), orvo_fold(sku3), "
      "orvo_fold(sku4) FROM temp.bulk_items WHERE sku1 IS NOT NULL ORDER BY number",
      "INSERT INTO item_sku_search(rowid, sku1, sku2, sku3, sku4) "
      "SELECT i.number, orvo_fold(i.sku1), orvo_fold(i.sku2), orvo_fold(i.sku3), "
      "orvo_fold(i.sku4) FROM temp.bulk_items b JOIN items i ON i.number = b.number "
      "ORDER BY b.number",
      "INSERT INTO item_description_search(item_description_search, rowid, description) "
      "SELECT 'delete', number, orvo_fold(description) FROM temp.bulk_items "
      "WHERE sku1 IS NOT NULL ORDER BY number",
      "INSERT INTO item_description_search(rowid, description) "
      "SELECT i.number, orvo_fold(i.description) FROM temp.bulk_items b "
      "JOIN items i ON i.number = b.number ORDER BY b.number",
      mergeAsEver,
      "DROP TRIGGER temp.bulk_items_note",
      "DROP TABLE temp.bulk_items"};
  for (const char* sql : fresh_ ? fresh : written) {
    if (Status s = c_->db().exec(sql); !s.ok()) return s;
  }
  if (fresh_) {
    // The items inserted as new have their opening stock put on record here, in one go.
    auto opening = c_->stmt(
        "INSERT INTO stock_adjustments(item, delta, at, who, reason) "
        "SELECT s.number, s.stock - coalesce(a.total, 0), ?1, '', 'opening stock' "
        "FROM item_stock s LEFT JOIN (SELECT item, sum(delta) AS total FROM stock_adjustments "
        "GROUP BY item) a ON a.item = s.number WHERE s.stock <> coalesce(a.total, 0) "
        "ORDER BY s.number");
    if (!opening.ok()) return opening.status();
    (*opening)->bind(1, UtcStamp());
    if (Status s = (*opening)->run(); !s.ok()) return s;
  }
  return lifted_.restore();
}

Result<std::optional<std::int64_t>> ItemStock(Connection& c, std::int64_t number) {
  auto s = c.stmt("SELECT stock FROM item_stock WHERE number = ?1");
  if (!s.ok()) return s.status();
  (*s)->bind(1, number);
  std::optional<std::int64_t> stock;
  if ((*s)->step()) stock = (*s)->int64(0);
  if (!(*s)->status().ok()) return (*s)->status();
  (*s)->reset();
  return stock;
}

Status AddStock(Connection& c, std::int64_t number, std::int64_t delta) {
  auto s = c.stmt("UPDATE item_stock SET stock = stock + ?2 WHERE number = ?1");
  if (!s.ok()) return s.status();
  (*s)->bind(1, number).bind(2, delta);
  return (*s)->run();
}

}  // namespace orvo
