// One row of an item file: the file sets only the columns it has. A new item is the file's
// row (defaults for the rest, its stock as the opening stock); an existing one keeps every
// column the file does not name, and its stock unless the import was asked to set it.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "shop/shop_rows.h"
#include "store/connection.h"

namespace orvo {

// What an import changed, for the change log.
struct ItemImportTally {
  std::size_t added = 0, changed = 0, unchanged = 0, stockSet = 0;
  std::map<std::string, std::size_t>
      columns;  // of the existing items: column -> items it changed in
};

struct ItemImportOptions {
  std::set<std::string> columns;  // the file's header
  bool setStock = false;          // the file's stock replaces an existing item's
  std::string who;                // the back-office user ("" for the command line)
  // Stores a new item; UpsertItem when not given.
  std::function<Status(Connection&, const ItemRow&)> insert;
};

// Inside the caller's transaction.
Status ImportItem(Connection& c, const ItemRow& fromFile, const ItemImportOptions& options,
                  ItemImportTally& tally);

// "3 items: 1 added, 2 changed (description in 1, retail_price in 2), stock set for 1".
std::string DescribeItemImport(const ItemImportTally& tally);

}  // namespace orvo
