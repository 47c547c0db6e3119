// Connection with a prepared-statement cache.
#include "store/connection.h"

#include "store/schema.h"

namespace orvo {

Result<Connection> Connection::open(const std::string& path, SqliteDb::Mode mode) {
  auto db = SqliteDb::open(path, mode);
  if (!db.ok()) return db.status();
  if (mode != SqliteDb::Mode::kReadOnly) {
    if (Status s = MigrateSchema(*db); !s.ok()) return s;
  } else {
    auto v = SchemaVersion(*db);
    if (!v.ok()) return v.status();
    if (*v != LatestSchemaVersion()) {
      return Status::Invalid(path + " is not a shop database of this version (schema " +
                             std::to_string(*v) + ")");
    }
  }
  return Connection(std::move(db).value());
}

Result<SqliteStmt*> Connection::stmt(const char* sql) {
  auto it = cache_.find(sql);
  if (it == cache_.end()) {
    auto prepared = db_.prepare(sql);
    if (!prepared.ok()) return prepared.status();
    it = cache_.emplace(sql, std::move(prepared).value()).first;
  } else {
    it->second.reset();
  }
  return &it->second;
}

}  // namespace orvo
