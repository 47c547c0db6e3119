// The item row's fields, in the order of the item CSV file, and the SQL texts made from them.
#pragma once

#include <string>

#include "shop/row_fields.h"
#include "shop/shop_rows.h"

namespace orvo {

class Statement;

const FieldTable<ItemRow>& ItemFields();

// "SELECT <every field> FROM items i JOIN item_stock s ON s.number = i.number " of `table`;
// column k of a row is field k.
std::string ItemSelectSql(const FieldTable<ItemRow>& table);
// "(<every items column>, description_fold, sku_fold, order_code_fold) VALUES(?1, ...)" of
// `table`: what BindItemFields binds.
std::string ItemValuesSql(const FieldTable<ItemRow>& table);

// The row of a statement whose columns are ItemSelectSql(ItemFields()).
ItemRow ReadItemFields(const Statement& s);
// Binds ItemValuesSql(ItemFields()) in order.
void BindItemFields(Statement& q, const ItemRow& r);
// The folded search key of the four SKUs (sku_fold).
std::string ItemSkuFold(const ItemRow& r);

}  // namespace orvo
