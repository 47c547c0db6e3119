// Stock of many items at once. On PostgreSQL, where every statement is a round trip to the
// database server, one statement for all of them; on SQLite item by item.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "store/connection.h"

namespace orvo {

// The stock of those of `items` that exist (an item missing from the answer does not).
Result<std::unordered_map<std::int64_t, std::int64_t>> StockOfItems(
    Connection& c, const std::vector<std::int64_t>& items);
// Adds each delta to its item's stock, item by item (an item that does not exist is left out).
Status AddStocks(Connection& c, const std::unordered_map<std::int64_t, std::int64_t>& deltas);
// PostgreSQL: AddStocks and counter `through` set to the highest stored transaction number
// (the next number less one), in one statement.
Status AddStocksThrough(Connection& c, const std::unordered_map<std::int64_t, std::int64_t>& deltas,
                        const char* through);

}  // namespace orvo
