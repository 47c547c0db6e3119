// The item fields: SQL column, CSV column, limits and web caption of each, written once.
#include "shop/item_fields.h"

#include "platform/base/cp1252.h"
#include "shop/field_sql.h"
#include "store/statement.h"
#include "store/text_search.h"

namespace orvo {
namespace {

using I = ItemRow;
using K = FieldKind;
// Upper limit of the plain quantity fields below, the largest signed 32-bit value.
constexpr std::int64_t kMaxQuantity = 2147483647;

// Access to one element of the `sku` array, which a pointer to member as `Member` takes cannot
// name. `k` counts from zero, so the field sku1 uses `Sku<0>`. No `setText` is given here, so
// `ReadFields` assigns through `text`.
template <int k>
constexpr FieldAccess<I> Sku() {
  FieldAccess<I> a;
  a.getText = [](const I& r) -> const std::string& { return r.sku[k]; };
  a.text = [](I& r) -> std::string& { return r.sku[k]; };
  return a;
}

// The search key of all the item's codes in one string: each is folded and closed by a NUL, so a
// part without a NUL cannot match across two neighbouring codes. An empty code still adds its NUL:
// codes folding to "A1", "", "B2", "" give A1, NUL, NUL, B2, NUL, NUL.
std::string SkuFold(const ItemRow& r) {
  std::string f;
  for (const auto& sku : r.sku) {
    f += FoldedCp1252(sku);
    f += '\0';
  }
  return f;
}

}  // namespace

// The order of the entries is the order of both the column list and the bound values, so one entry
// added or moved here changes both together. The table is built once and returned by reference;
// `FieldColumnsOf` compares its address to know whether a statement's columns are already
// resolved.
const FieldTable<ItemRow>& ItemFields() {
  // Texts are bounded by the till's record fields (their size less the NUL).
  static const FieldTable<I> table = {
      {"number", "number", K::kWhole, 1, 999999999999999999, "Number", true, true,
       Member<&I::number>()},
      {"description", "description", K::kText, 0, 39, "Description", true, true,
       Member<&I::description>()},
      {"category", "category", K::kWhole, 0, 17, "Category 0-17", true, true,
       Member<&I::category>()},
      {"retail_price", "retail_price", K::kMoney, 0, 0, "Retail price", true, true,
       Member<&I::retailPrice>()},
      {"trade_price", "trade_price", K::kMoney, 0, 0, "Trade price", true, true,
       Member<&I::tradePrice>()},
      {"cost_price", "cost_price", K::kMoney, 0, 0, "Cost price", true, true,
       Member<&I::costPrice>()},
      {"tax_code", "tax_code", K::kWhole, 0, 3, "Tax code (0 none, 1 both, 2 tax 1, 3 tax 2)", true,
       true, Member<&I::taxCode>()},
      // Changed by stock adjustments and sales, never by the form.
      {"stock", "stock", K::kWhole, -2147483647, 2147483647, "Stock", false, false,
       Member<&I::stock>()},
      {"sku1", "sku1", K::kText, 0, 39, nullptr, true, true, Sku<0>()},
      {"sku2", "sku2", K::kText, 0, 39, nullptr, true, true, Sku<1>()},
      {"sku3", "sku3", K::kText, 0, 39, nullptr, true, true, Sku<2>()},
      {"sku4", "sku4", K::kText, 0, 39, nullptr, true, true, Sku<3>()},
      {"order_code", "order_code", K::kText, 0, 39, "Order code", true, true,
       Member<&I::orderCode>()},
      {"weight_priced", "weight_priced", K::kFlag, 0, 1, "Weight priced", true, true,
       Member<&I::weightPriced>()},
      {"alternate_free", "alternate_free", K::kFlag, 0, 1, nullptr, true, true,
       Member<&I::alternateFree>()},
      {"round_down", "round_down", K::kFlag, 0, 1, nullptr, true, true, Member<&I::roundDown>()},
      {"sale_or_return", "sale_or_return", K::kFlag, 0, 1, nullptr, true, true,
       Member<&I::saleOrReturn>()},
      {"stock_picture", "stock_picture", K::kWhole, 0, 24, "Stock picture 0-24", true, true,
       Member<&I::stockPicture>()},
      {"own_picture", "own_picture", K::kFlag, 0, 1, "Own picture m<number>.bmp", true, true,
       Member<&I::ownPicture>()},
      {"restock_level", "restock_level", K::kWhole, 0, kMaxQuantity, nullptr, true, true,
       Member<&I::restockLevel>()},
      {"min_order", "min_order", K::kWhole, 0, kMaxQuantity, nullptr, true, true,
       Member<&I::minOrder>()},
      {"order_quantity", "order_quantity", K::kWhole, 0, kMaxQuantity, nullptr, true, true,
       Member<&I::orderQuantity>()},
      {"on_order", "on_order", K::kWhole, 0, kMaxQuantity, nullptr, true, true,
       Member<&I::onOrder>()},
      {"committed", "committed", K::kWhole, 0, kMaxQuantity, nullptr, true, true,
       Member<&I::committed>()},
      {"delivery_lead", "delivery_lead", K::kWhole, 0, kMaxQuantity, nullptr, true, true,
       Member<&I::deliveryLead>()},
      {"labels", "labels", K::kWhole, 0, kMaxQuantity, nullptr, true, true, Member<&I::labels>()},
      {"delivery_charge", "delivery_charge", K::kMoney, 0, 0, nullptr, true, true,
       Member<&I::deliveryCharge>()},
      {"weight", "weight", K::kMoney, 0, 0, nullptr, true, true, Member<&I::weight>()},
      {"date_added", "date_added", K::kDate, 0, 10, "Date added dd/mm/yyyy", true, true,
       Member<&I::dateAdded>()},
      {"notes", "notes", K::kText, 0, 79, "Notes", true, true, Member<&I::notes>()},
  };
  return table;
}

// Both tables have a `number` column, hence the prefixes; `SelectList` names each result column
// without its prefix, as `FieldColumnsOf` looks it up. The join is an inner one: an item with no
// `item_stock` row is not returned. The closing space lets a condition be appended.
std::string ItemSelectSql(const FieldTable<ItemRow>& table) {
  return "SELECT " + SelectList(table, "i.", "s.") +
         " FROM items i JOIN item_stock s ON s.number = i.number ";
}

// The part of an INSERT after the table name. The three fold columns come last and take the last
// placeholders: after 29 written fields they are ?30, ?31 and ?32. `BindItemFields` must bind in
// this same order.
std::string ItemValuesSql(const FieldTable<ItemRow>& table) {
  return "(" + ColumnList(table, true) + ", description_fold, sku_fold, order_code_fold) VALUES(" +
         Placeholders(OwnFieldCount(table) + 3) + ")";
}

// The statement must stand on a row. A field whose column was not selected keeps the value a new
// `ItemRow` gives it.
ItemRow ReadItemFields(const Statement& s) {
  ItemRow r;
  ReadFields(ItemFields(), s, r);
  return r;
}

std::string ItemSkuFold(const ItemRow& r) { return SkuFold(r); }

// Parameters are filled by position, so nothing may be bound to `q` beforehand. The folds are
// computed from the row at each call, which keeps the search keys in step with the texts stored
// beside them.
void BindItemFields(Statement& q, const ItemRow& r) {
  BindFields(ItemFields(), q, r);
  const std::string descFold = FoldedCp1252(r.description);
  const std::string skuFold = SkuFold(r);
  const std::string codeFold = FoldedCp1252(r.orderCode);
  q.addBlob(descFold.data(), descFold.size());
  // The key holds NULs, so its length is passed explicitly.
  q.addBlob(skuFold.data(), skuFold.size());
  q.addBlob(codeFold.data(), codeFold.size());
}

}  // namespace orvo
