// The back office's item search: any part of the description or of an SKU (a barcode), or
// the item's number, case-insensitively, with the count of all matches and one page of them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/status.h"
#include "shop/shop_rows.h"
#include "store/connection.h"

namespace orvo {

enum class ItemOrder : std::uint8_t { kNumber, kDescription, kPrice, kStock };

struct ItemQuery {
  std::string text;   // UTF-8; empty: every item
  int category = -1;  // -1: any category
  ItemOrder order = ItemOrder::kNumber;
  bool descending = false;
  std::int64_t offset = 0;
  int limit = 50;
};

struct ItemPage {
  std::int64_t total = 0;  // every match, not only this page's
  std::vector<ItemRow> items;
};

// The trigram indexes name the candidates of a text of three or more characters; the folded
// texts confirm them. A shorter text is looked for in every item.
Result<ItemPage> SearchItems(Connection& c, const ItemQuery& q);

}  // namespace orvo
