// The shop database's schema, brought up to date by numbered migrations.
#pragma once

#include "platform/base/status.h"
#include "store/statement.h"

namespace orvo {

// Newest schema version this program knows.
int LatestSchemaVersion();
// Runs every migration above the database's version up to `target` (the newest when 0),
// each in its own transaction. A database newer than this program is refused.
Status MigrateSchema(const Database& db, int target = 0);
// The same inside the caller's open transaction, so that a failure after it undoes them too
// (PostgreSQL: the tables a migrate makes go with its rollback).
Status MigrateSchemaInTransaction(const Database& db);
// The database's version.
Result<int> SchemaVersion(const Database& db);

}  // namespace orvo
