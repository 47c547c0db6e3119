// Stock of many items at once: one statement for all of them on PostgreSQL, where every
// statement is a round trip to the database server; item by item on SQLite.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "store/connection.h"

namespace orvo {

// The stock of those of `items` that exist (an item missing from the answer does not).
Result<std::unordered_map<std::int64_t, std::int64_t>> StockOfItems(
    Connection& c, const std::vector<std::int64_t>& items);
// Adds each delta to its item's stock (items that do not exist are left out, as by AddStock).
Status AddStocks(Connection& c, const std::unordered_map<std::int64_t, std::int64_t>& deltas);

}  // namespace orvo
