// Items in the shop database: reading by the lookup forms and pages, writing by import and sales.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "shop/shop_rows.h"
#include "store/connection.h"
#include "store/text_search.h"

namespace orvo {

// Lookups return nullopt when there is no (further) match.
Result<std::optional<ItemRow>> ItemByNumber(Connection& c, std::int64_t number);
// Case-insensitive prefix of the description, in order of description then number;
// `after` = 0 for the first match, else the item after which to continue.
Result<std::optional<ItemRow>> ItemByDescription(Connection& c, std::string_view prefixUtf8,
                                                 std::int64_t after);
// The next `count` matches of the walk, in its order (the first is ItemByDescription's).
Result<std::vector<ItemRow>> ItemsByDescription(Connection& c, std::string_view prefixUtf8,
                                                std::int64_t after, int count);
// Exact, case-insensitive match of the order code; the lowest item number wins.
Result<std::optional<ItemRow>> ItemByOrderCode(Connection& c, std::string_view codeUtf8);
// Any of the four SKUs contains the text (case-insensitive), in item number order.
// The item (lowest number) with an SKU equal to `textUtf8` (case-insensitive); an empty
// text matches nothing.
Result<std::optional<ItemRow>> ItemBySkuEqual(Connection& c, std::string_view textUtf8);
Result<std::optional<ItemRow>> ItemBySku(Connection& c, std::string_view textUtf8,
                                         std::int64_t after);
// Up to `count` items of a display category (18 = all) in item number order: forward from
// number `from` (inclusive), or backward before `before`, returned in ascending order.
Result<std::vector<ItemRow>> ItemsFrom(Connection& c, int category, std::int64_t from, int count);
Result<std::vector<ItemRow>> ItemsBefore(Connection& c, int category, std::int64_t before,
                                         int count);
Result<std::vector<ItemRow>> AllItems(Connection& c);

Status UpsertItem(Connection& c, const ItemRow& item);
// Writes the fields of `item` named in `names` to the stored item (never its stock), with the
// search keys of a changed description, SKU or order code.
Status UpdateItemFields(Connection& c, const ItemRow& item, const std::set<std::string>& names);

// Many item writes (inserts and replacements, no deletes) inside the caller's transaction.
// The SKU index is written once at finish() instead of row by row (see LiftedSchema): for
// the items written, their old SKUs (noted as each is replaced) leave it and their new ones
// go in. Into a shop that had no items, every item goes in as it stands, and the other
// indexes of items are built at finish() too.
class ItemBulkLoad {
 public:
  static Result<ItemBulkLoad> Begin(Connection& c);
  Status put(const ItemRow& item);
  // The shop had no items when the load began: every item of it is new.
  bool fresh() const { return fresh_; }
  Status finish();

 private:
  ItemBulkLoad(Connection& c, LiftedSchema lifted, bool fresh)
      : c_(&c), lifted_(std::move(lifted)), fresh_(fresh) {}
  Connection* c_;
  LiftedSchema lifted_;
  bool fresh_;             // the shop had no items when the load began
  std::int64_t last_ = 0;  // the highest number written, when fresh
  Statement* insertItem_ = nullptr;
  Statement* insertStock_ = nullptr;
};
// Stock of an item; nullopt when it does not exist.
Result<std::optional<std::int64_t>> ItemStock(Connection& c, std::int64_t number);
Status AddStock(Connection& c, std::int64_t number, std::int64_t delta);

}  // namespace orvo
