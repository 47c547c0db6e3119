// One database connection with its cache of prepared statements; used by one thread at a time.
// The database is a SQLite file or a PostgreSQL database (a postgresql:// address).
#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include "store/sqlite_db.h"
#include "store/statement.h"

namespace orvo {

// Whether `target` holds a shop: the file exists, or the PostgreSQL database has the shop's
// tables (a PostgreSQL database that cannot be reached is a failure).
Result<bool> ShopExists(const std::string& target);

class Connection {
 public:
  explicit Connection(std::unique_ptr<Database> db) : db_(std::move(db)) {}
  explicit Connection(SqliteDb db) : db_(std::make_unique<SqliteDb>(std::move(db))) {}
  Connection(Connection&&) noexcept = default;
  Connection& operator=(Connection&&) noexcept = default;
  // Opens `target` and brings its schema up to date (kCreate makes a new file; a PostgreSQL
  // database must exist, and gets its tables).
  static Result<Connection> open(const std::string& target, SqliteDb::Mode mode);

  // The prepared statement for constant `sql`, reset and ready to bind. `sql` must be a
  // string literal: its address is the cache key.
  Result<Statement*> stmt(const char* sql);
  // The statement for this connection's engine, where the two say it differently.
  Result<Statement*> stmt(const char* sqlite, const char* postgres) {
    return stmt(postgres_ ? postgres : sqlite);
  }
  const Database& db() const { return *db_; }
  bool postgres() const { return postgres_; }
  // The SQLite connection, or null on PostgreSQL.
  const SqliteDb* sqlite() const {
    return postgres_ ? nullptr : static_cast<const SqliteDb*>(db_.get());
  }
  // Whether the last failure is worth running again (a serialisation failure or deadlock).
  bool retryable() const;

 private:
  std::unique_ptr<Database> db_;
  bool postgres_ = db_ && db_->dialect() == Dialect::kPostgres;
  std::unordered_map<const char*, std::unique_ptr<Statement>> cache_;
};

}  // namespace orvo
