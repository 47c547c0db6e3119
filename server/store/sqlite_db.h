// Thin RAII wrapper over SQLite: a connection, prepared statements with bound parameters, and
// transactions. SQL text is always a constant of this program; input only ever goes in as a
// bound parameter.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/status.h"

namespace orvo {

class SqliteStmt {
 public:
  SqliteStmt() = default;
  SqliteStmt(sqlite3* db, sqlite3_stmt* stmt) : db_(db), stmt_(stmt) {}
  SqliteStmt(SqliteStmt&& o) noexcept
      : db_(o.db_),
        stmt_(o.stmt_),
        status_(o.status_),
        bindStatus_(o.bindStatus_),
        cursor_(o.cursor_) {
    o.stmt_ = nullptr;
  }
  SqliteStmt& operator=(SqliteStmt&& o) noexcept;
  SqliteStmt(const SqliteStmt&) = delete;
  SqliteStmt& operator=(const SqliteStmt&) = delete;
  ~SqliteStmt();

  bool valid() const { return stmt_ != nullptr; }
  // Parameters are numbered from 1, as in SQLite.
  SqliteStmt& bind(int i, std::int64_t v);
  SqliteStmt& bind(int i, int v) { return bind(i, static_cast<std::int64_t>(v)); }
  SqliteStmt& bind(int i, double v);
  SqliteStmt& bind(int i, std::string_view text);
  SqliteStmt& bind(int i, const char* text) { return bind(i, std::string_view(text)); }
  SqliteStmt& bindBlob(int i, const void* data, std::size_t size);
  SqliteStmt& bindNull(int i);
  // Binds the next parameter in order (1, 2, ...); reset() starts again at 1.
  template <typename T>
  SqliteStmt& add(const T& v) {
    return bind(++cursor_, v);
  }
  SqliteStmt& addBlob(const void* data, std::size_t size) {
    return bindBlob(++cursor_, data, size);
  }

  // One step: true while a row is available. A failure is kept in status().
  bool step();
  // Runs to completion; returns the failure, if any.
  Status run();
  void reset();  // clears bindings too

  std::int64_t int64(int col) const { return sqlite3_column_int64(stmt_, col); }
  int int32(int col) const { return sqlite3_column_int(stmt_, col); }
  double real(int col) const { return sqlite3_column_double(stmt_, col); }
  std::string text(int col) const;
  std::vector<std::uint8_t> blob(int col) const;
  bool isNull(int col) const { return sqlite3_column_type(stmt_, col) == SQLITE_NULL; }
  bool isBlob(int col) const { return sqlite3_column_type(stmt_, col) == SQLITE_BLOB; }
  const Status& status() const { return status_; }

 private:
  sqlite3* db_ = nullptr;
  sqlite3_stmt* stmt_ = nullptr;
  void checkBind(int rc, int i);

  Status status_;
  Status bindStatus_;  // the first failed bind since the last reset
  int cursor_ = 0;
};

class SqliteDb {
 public:
  enum class Mode { kReadWrite, kReadOnly, kCreate };

  SqliteDb() = default;
  SqliteDb(SqliteDb&& o) noexcept : db_(o.db_) { o.db_ = nullptr; }
  SqliteDb& operator=(SqliteDb&& o) noexcept;
  SqliteDb(const SqliteDb&) = delete;
  SqliteDb& operator=(const SqliteDb&) = delete;
  ~SqliteDb();

  // Page cache of a connection unless it asks for another size.
  static constexpr int kDefaultCacheKiB = 8192;

  // Opens `path` with WAL, synchronous=FULL, foreign keys, a busy timeout and the SQL
  // function orvo_fold (which the search index triggers call).
  static Result<SqliteDb> open(const std::string& path, Mode mode);
  // Upper bound of this connection's page cache.
  Status setCacheKiB(int kib) const;

  Result<SqliteStmt> prepare(std::string_view sql) const;
  // Runs constant SQL without parameters (pragmas, DDL, BEGIN/COMMIT).
  Status exec(const char* sql) const;
  std::int64_t lastInsertRowid() const { return sqlite3_last_insert_rowid(db_); }
  int changes() const { return sqlite3_changes(db_); }
  sqlite3* handle() const { return db_; }
  Status error(std::string_view what) const;

 private:
  sqlite3* db_ = nullptr;
};

// BEGIN IMMEDIATE ... COMMIT; rolls back unless committed.
class SqliteTransaction {
 public:
  explicit SqliteTransaction(const SqliteDb& db) : db_(db) {}
  ~SqliteTransaction();
  Status begin();
  Status commit();

 private:
  const SqliteDb& db_;
  bool open_ = false;
};

}  // namespace orvo
