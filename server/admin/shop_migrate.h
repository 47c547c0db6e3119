// Moves a shop from its SQLite file into an empty PostgreSQL database.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/status.h"

namespace orvo {

struct MigratedTable {
  std::string name;
  std::int64_t rows = 0;
};

// Copies every table of the shop `from` (brought up to date first) into `to`, which must hold
// no shop data yet, in one transaction; then compares each table's row count on both sides.
// The shop's keys and certificates are files: they are not copied (ShopFilesBase names where
// the server on `to` looks for them).
Result<std::vector<MigratedTable>> MigrateShop(const std::string& from, const std::string& to);

}  // namespace orvo
