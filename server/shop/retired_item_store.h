// Retired items: out of the items table, so that no lookup of the tills finds them, and kept
// with their CSV text so that they can be brought back. Their sales stay where they are.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/status.h"
#include "shop/row_fields.h"
#include "store/connection.h"

namespace orvo {

struct RetiredItemRow {
  std::int64_t number = 0;
  std::string retiredAt;  // UTC, ISO 8601
  std::string user;
  std::string description;
  std::int64_t stock = 0;
  std::string csv;  // the item as its CSV file's header and row
};

// The retired_items columns (no CSV file or form shows them; `csv` is the item's own text).
const FieldTable<RetiredItemRow>& RetiredItemFields();

// Moves the item out of items (and its stock row with it), inside the caller's transaction.
Status RetireItem(Connection& c, const RetiredItemRow& row);
Result<std::optional<RetiredItemRow>> RetiredItemByNumber(Connection& c, std::int64_t number);
// Newest first.
Result<std::vector<RetiredItemRow>> RetiredItems(Connection& c, int limit);
Status ForgetRetiredItem(Connection& c, std::int64_t number);
// Whether any sale or refund line names the item.
Result<bool> ItemEverSold(Connection& c, std::int64_t number);
// Removes an item that never sold (its stock row with it).
Status DeleteItem(Connection& c, std::int64_t number);

}  // namespace orvo
