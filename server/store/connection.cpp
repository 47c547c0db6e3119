// Connection with a prepared-statement cache.
#include "store/connection.h"

#include <sys/stat.h>

#include "store/pg_db.h"
#include "store/schema.h"

namespace orvo {

// Opens a shop's database, whether a file or a PostgreSQL address, and hands out cached prepared
// statements on it. The address alone picks the engine; opening then either migrates the schema
// or, for read-only use, insists on the newest one. ShopExists answers beforehand without creating
// anything.
Result<bool> ShopExists(const std::string& target) {
  if (!IsPostgresTarget(target)) {
    struct stat st {};
    return ::stat(target.c_str(), &st) == 0;
  }
  auto pg = PgDb::open(target);
  if (!pg.ok()) return pg.status();
  auto v = SchemaVersion(**pg);
  if (!v.ok()) return v.status();
  return *v > 0;
}

Result<Connection> Connection::open(const std::string& target, SqliteDb::Mode mode) {
  std::unique_ptr<Database> db;
  if (IsPostgresTarget(target)) {
    auto pg = PgDb::open(target);
    if (!pg.ok()) return pg.status();
    db = std::move(pg).value();
  } else {
    auto lite = SqliteDb::open(target, mode);
    if (!lite.ok()) return lite.status();
    db = std::make_unique<SqliteDb>(std::move(lite).value());
  }
  if (mode != SqliteDb::Mode::kReadOnly) {
    if (Status s = MigrateSchema(*db); !s.ok()) return s;
  } else {
    // A read-only connection cannot migrate, so an older schema is refused just as a newer one is.
    auto v = SchemaVersion(*db);
    if (!v.ok()) return v.status();
    if (*v != LatestSchemaVersion()) {
      return Status::Invalid(target + " is not a shop database of this version (schema " +
                             std::to_string(*v) + ")");
    }
  }
  return Connection(std::move(db));
}

// The cache keeps ownership. Asking for the same literal again resets the one shared statement,
// which ends any reading still going on through it.
Result<Statement*> Connection::stmt(const char* sql) {
  auto it = cache_.find(sql);
  if (it == cache_.end()) {
    auto prepared = db_->prepareStatement(sql);
    if (!prepared.ok()) return prepared.status();
    it = cache_.emplace(sql, std::move(prepared).value()).first;
  } else {
    it->second->reset();
  }
  return it->second.get();
}

bool Connection::retryable() const {
  return postgres_ && static_cast<const PgDb*>(db_.get())->retryable();
}

}  // namespace orvo
