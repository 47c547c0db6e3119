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
#include "store/statement.h"

namespace orvo {

class SqliteStmt final : public Statement {
 public:
  SqliteStmt() = default;
  SqliteStmt(sqlite3* db, sqlite3_stmt* stmt) : db_(db), stmt_(stmt) {}
  SqliteStmt(SqliteStmt&& o) noexcept
      : db_(o.db_), stmt_(o.stmt_), status_(o.status_), bindStatus_(o.bindStatus_) {
    cursor_ = o.cursor_;
    o.stmt_ = nullptr;
  }
  SqliteStmt& operator=(SqliteStmt&& o) noexcept;
  ~SqliteStmt() override;

  using Statement::bind;
  bool valid() const { return stmt_ != nullptr; }
  Statement& bind(int i, std::int64_t v) override;
  Statement& bind(int i, double v) override;
  Statement& bind(int i, std::string_view text) override;
  Statement& bindBlob(int i, const void* data, std::size_t size) override;
  Statement& bindNull(int i) override;

  bool step() override;
  void reset() override;

  std::int64_t int64(int col) const override { return sqlite3_column_int64(stmt_, col); }
  double real(int col) const override { return sqlite3_column_double(stmt_, col); }
  std::string text(int col) const override;
  std::vector<std::uint8_t> blob(int col) const override;
  bool isNull(int col) const override { return sqlite3_column_type(stmt_, col) == SQLITE_NULL; }
  bool isBlob(int col) const override { return sqlite3_column_type(stmt_, col) == SQLITE_BLOB; }
  const Status& status() const override { return status_; }
  // The row's shape: for copying tables whole and reading rows by column name.
  int columnCount() const override { return sqlite3_column_count(stmt_); }
  std::string columnName(int col) const override {
    const char* n = sqlite3_column_name(stmt_, col);
    return n ? n : "";
  }
  // SQLITE_INTEGER, SQLITE_FLOAT, SQLITE_TEXT, SQLITE_BLOB or SQLITE_NULL.
  int columnType(int col) const { return sqlite3_column_type(stmt_, col); }

 private:
  sqlite3* db_ = nullptr;
  sqlite3_stmt* stmt_ = nullptr;
  void checkBind(int rc, int i);

  Status status_;
  Status bindStatus_;  // the first failed bind since the last reset
};

class SqliteDb final : public Database {
 public:
  enum class Mode { kReadWrite, kReadOnly, kCreate };

  SqliteDb() = default;
  SqliteDb(SqliteDb&& o) noexcept : db_(o.db_) { o.db_ = nullptr; }
  SqliteDb& operator=(SqliteDb&& o) noexcept;
  SqliteDb(const SqliteDb&) = delete;
  SqliteDb& operator=(const SqliteDb&) = delete;
  ~SqliteDb() override;
  Dialect dialect() const override { return Dialect::kSqlite; }

  // Page cache of a connection unless it asks for another size.
  static constexpr int kDefaultCacheKiB = 8192;

  // Opens `path` with WAL, synchronous=FULL, foreign keys, a busy timeout and the SQL
  // function orvo_fold (which the search index triggers call).
  static Result<SqliteDb> open(const std::string& path, Mode mode);
  // Upper bound of this connection's page cache.
  Status setCacheKiB(int kib) const override;

  Result<SqliteStmt> prepare(std::string_view sql) const;
  // Runs constant SQL without parameters (pragmas, DDL, BEGIN/COMMIT).
  Status exec(const char* sql) const override;
  Result<std::unique_ptr<Statement>> prepareStatement(std::string_view sql) const override;
  std::int64_t lastInsertRowid() const { return sqlite3_last_insert_rowid(db_); }
  int changes() const { return sqlite3_changes(db_); }
  sqlite3* handle() const { return db_; }
  // Calls `changed(context, operation, database, table, rowid)` for every row this connection
  // inserts, updates or deletes in a table with a rowid (its triggers' changes too); null
  // stops it.
  using RowChanged = void (*)(void* context, int operation, const char* database, const char* table,
                              sqlite3_int64 rowid);
  void onRowChange(RowChanged changed, void* context) const;
  // Gives back the page cache's unused memory.
  void releaseMemory() const { sqlite3_db_release_memory(db_); }
  Status error(std::string_view what) const;

 private:
  sqlite3* db_ = nullptr;
};

}  // namespace orvo
