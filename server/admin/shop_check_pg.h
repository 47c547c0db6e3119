// The check of a shop on PostgreSQL: its schema version and the shop's own rules (numbers
// without a gap, every line with its sale, every item with its stock), read in one snapshot
// without changing anything. The pages themselves are PostgreSQL's to check (pg_amcheck).
#pragma once

#include <string>

#include "admin/shop_backup.h"

namespace orvo {

Result<CheckOutcome> CheckPostgresShop(const std::string& target);

// What to run instead of backup and restore on a PostgreSQL shop, and the key files to copy
// beside the dump (they are not in the database).
std::string PostgresBackupAdvice(const std::string& target, bool restore);

}  // namespace orvo
