// One database connection with its cache of prepared statements; used by one thread at a time.
#pragma once

#include <string>
#include <unordered_map>

#include "store/sqlite_db.h"

namespace orvo {

class Connection {
 public:
  explicit Connection(SqliteDb db) : db_(std::move(db)) {}
  // Opens `path` and brings its schema up to date (kCreate makes a new file).
  static Result<Connection> open(const std::string& path, SqliteDb::Mode mode);

  // The prepared statement for constant `sql`, reset and ready to bind. `sql` must be a
  // string literal: its address is the cache key.
  Result<SqliteStmt*> stmt(const char* sql);
  const SqliteDb& db() const { return db_; }

 private:
  SqliteDb db_;
  std::unordered_map<const char*, SqliteStmt> cache_;
};

}  // namespace orvo
