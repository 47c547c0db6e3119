// SQL of the items table.
#include "shop/item_store.h"

#include "platform/base/cp1252.h"

namespace orvo {
namespace {

#define ITEM_COLUMNS                                                                     \
  "number, description, sku1, sku2, sku3, sku4, order_code, category, retail_price, "    \
  "trade_price, cost_price, tax_code, stock, restock_level, min_order, order_quantity, " \
  "on_order, committed, delivery_lead, labels, delivery_charge, weight, weight_priced, " \
  "stock_picture, own_picture, alternate_free, round_down, sale_or_return, date_added, notes"

ItemRow ReadItem(const SqliteStmt& s) {
  ItemRow r;
  int i = 0;
  r.number = s.int64(i++);
  r.description = s.text(i++);
  for (auto& sku : r.sku) sku = s.text(i++);
  r.orderCode = s.text(i++);
  r.category = s.int32(i++);
  r.retailPrice = s.real(i++);
  r.tradePrice = s.real(i++);
  r.costPrice = s.real(i++);
  r.taxCode = s.int32(i++);
  r.stock = s.int64(i++);
  r.restockLevel = s.int64(i++);
  r.minOrder = s.int64(i++);
  r.orderQuantity = s.int64(i++);
  r.onOrder = s.int64(i++);
  r.committed = s.int64(i++);
  r.deliveryLead = s.int64(i++);
  r.labels = s.int64(i++);
  r.deliveryCharge = s.real(i++);
  r.weight = s.real(i++);
  r.weightPriced = s.int32(i++) != 0;
  r.stockPicture = s.int32(i++);
  r.ownPicture = s.int32(i++) != 0;
  r.alternateFree = s.int32(i++) != 0;
  r.roundDown = s.int32(i++) != 0;
  r.saleOrReturn = s.int32(i++) != 0;
  r.dateAdded = s.text(i++);
  r.notes = s.text(i++);
  return r;
}

Result<std::optional<ItemRow>> One(SqliteStmt* s) {
  std::optional<ItemRow> row;
  if (s->step()) row = ReadItem(*s);
  if (!s->status().ok()) return s->status();
  s->reset();
  return row;
}

Result<std::vector<ItemRow>> Many(SqliteStmt* s) {
  std::vector<ItemRow> rows;
  while (s->step()) rows.push_back(ReadItem(*s));
  if (!s->status().ok()) return s->status();
  s->reset();
  return rows;
}

// Blob bound for "begins with": every fold starting with `prefix` sorts below prefix + 0xFF
// (folded texts never hold 0xFF).
std::string PrefixEnd(const std::string& prefix) { return prefix + '\xFF'; }

std::string SkuFold(const ItemRow& r) {
  std::string f;
  for (const auto& sku : r.sku) {
    f += UpperCaseUtf8ToCp1252(sku);
    f += '\0';
  }
  return f;
}

}  // namespace

Result<std::optional<ItemRow>> ItemByNumber(Connection& c, std::int64_t number) {
  auto s = c.stmt("SELECT " ITEM_COLUMNS " FROM items WHERE number = ?1");
  if (!s.ok()) return s.status();
  (*s)->bind(1, number);
  return One(*s);
}

Result<std::optional<ItemRow>> ItemByDescription(Connection& c, std::string_view prefixUtf8,
                                                 std::int64_t after) {
  const std::string fold = UpperCaseUtf8ToCp1252(prefixUtf8);
  const std::string end = PrefixEnd(fold);
  if (after <= 0) {
    auto s = c.stmt("SELECT " ITEM_COLUMNS
                    " FROM items WHERE description_fold >= ?1 AND "
                    "description_fold < ?2 ORDER BY description_fold, number LIMIT 1");
    if (!s.ok()) return s.status();
    (*s)->bindBlob(1, fold.data(), fold.size()).bindBlob(2, end.data(), end.size());
    return One(*s);
  }
  // Continue after item `after` in (description, number) order; if that item no longer
  // matches, continue after its place in the order all the same.
  auto s = c.stmt(
      "SELECT " ITEM_COLUMNS
      " FROM items WHERE description_fold >= ?1 AND description_fold < ?2 "
      "AND (description_fold, number) > (SELECT coalesce((SELECT description_fold FROM items "
      "WHERE number = ?3), ?1), ?3) ORDER BY description_fold, number LIMIT 1");
  if (!s.ok()) return s.status();
  (*s)->bindBlob(1, fold.data(), fold.size()).bindBlob(2, end.data(), end.size()).bind(3, after);
  return One(*s);
}

Result<std::optional<ItemRow>> ItemByOrderCode(Connection& c, std::string_view codeUtf8) {
  const std::string fold = UpperCaseUtf8ToCp1252(codeUtf8);
  auto s = c.stmt("SELECT " ITEM_COLUMNS
                  " FROM items WHERE order_code_fold = ?1 ORDER BY number LIMIT 1");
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
  auto s = c.stmt("SELECT " ITEM_COLUMNS
                  " FROM items WHERE instr(sku_fold, ?1) = 1 OR instr(sku_fold, ?2) > 0 "
                  "ORDER BY number LIMIT 1");
  if (!s.ok()) return s.status();
  (*s)->bindBlob(1, first.data(), first.size()).bindBlob(2, later.data(), later.size());
  return One(*s);
}

Result<std::optional<ItemRow>> ItemBySku(Connection& c, std::string_view textUtf8,
                                         std::int64_t after) {
  const std::string fold = UpperCaseUtf8ToCp1252(textUtf8);
  auto s = c.stmt("SELECT " ITEM_COLUMNS
                  " FROM items WHERE number > ?2 AND instr(sku_fold, ?1) > 0 ORDER BY number "
                  "LIMIT 1");
  if (!s.ok()) return s.status();
  (*s)->bindBlob(1, fold.data(), fold.size()).bind(2, after < 0 ? 0 : after);
  return One(*s);
}

Result<std::vector<ItemRow>> ItemsFrom(Connection& c, int category, std::int64_t from, int count) {
  auto s = c.stmt("SELECT " ITEM_COLUMNS
                  " FROM items WHERE (?1 = 18 OR category = ?1) AND "
                  "number >= ?2 ORDER BY number LIMIT ?3");
  if (!s.ok()) return s.status();
  (*s)->bind(1, category).bind(2, from).bind(3, count);
  return Many(*s);
}

Result<std::vector<ItemRow>> ItemsBefore(Connection& c, int category, std::int64_t before,
                                         int count) {
  auto s = c.stmt("SELECT * FROM (SELECT " ITEM_COLUMNS
                  " FROM items WHERE (?1 = 18 OR "
                  "category = ?1) AND number < ?2 ORDER BY number DESC LIMIT ?3) ORDER BY number");
  if (!s.ok()) return s.status();
  (*s)->bind(1, category).bind(2, before).bind(3, count);
  return Many(*s);
}

Result<std::vector<ItemRow>> AllItems(Connection& c) {
  auto s = c.stmt("SELECT " ITEM_COLUMNS " FROM items ORDER BY number");
  if (!s.ok()) return s.status();
  return Many(*s);
}

Status UpsertItem(Connection& c, const ItemRow& r) {
  auto s = c.stmt("INSERT OR REPLACE INTO items(" ITEM_COLUMNS
                  ", description_fold, sku_fold, order_code_fold) "
                  "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, "
                  "?17, ?18, ?19, "
                  "?20, ?21, ?22, ?23, ?24, ?25, ?26, ?27, ?28, ?29, ?30, ?31, ?32, ?33)");
  if (!s.ok()) return s.status();
  SqliteStmt& q = **s;
  q.add(r.number).add(r.description);
  for (const auto& sku : r.sku) q.add(sku);
  q.add(r.orderCode).add(r.category).add(r.retailPrice).add(r.tradePrice);
  q.add(r.costPrice).add(r.taxCode).add(r.stock).add(r.restockLevel);
  q.add(r.minOrder).add(r.orderQuantity).add(r.onOrder).add(r.committed);
  q.add(r.deliveryLead).add(r.labels).add(r.deliveryCharge).add(r.weight);
  q.add(int{r.weightPriced}).add(r.stockPicture).add(int{r.ownPicture});
  q.add(int{r.alternateFree}).add(int{r.roundDown}).add(int{r.saleOrReturn});
  q.add(r.dateAdded).add(r.notes);
  const std::string descFold = UpperCaseUtf8ToCp1252(r.description);
  const std::string skuFold = SkuFold(r);
  const std::string codeFold = UpperCaseUtf8ToCp1252(r.orderCode);
  q.addBlob(descFold.data(), descFold.size());
  q.addBlob(skuFold.data(), skuFold.size());
  q.addBlob(codeFold.data(), codeFold.size());
  return q.run();
}

Result<std::optional<std::int64_t>> ItemStock(Connection& c, std::int64_t number) {
  auto s = c.stmt("SELECT stock FROM items WHERE number = ?1");
  if (!s.ok()) return s.status();
  (*s)->bind(1, number);
  std::optional<std::int64_t> stock;
  if ((*s)->step()) stock = (*s)->int64(0);
  if (!(*s)->status().ok()) return (*s)->status();
  (*s)->reset();
  return stock;
}

Status AddStock(Connection& c, std::int64_t number, std::int64_t delta) {
  auto s = c.stmt("UPDATE items SET stock = stock + ?2 WHERE number = ?1");
  if (!s.ok()) return s.status();
  (*s)->bind(1, number).bind(2, delta);
  return (*s)->run();
}

}  // namespace orvo
