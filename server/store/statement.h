// A prepared statement of either database engine: parameters bound by number, rows stepped.
// SQL text is always a constant of this program; input only ever goes in as a bound parameter.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/status.h"

namespace orvo {

class Statement {
 public:
  Statement() = default;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  virtual ~Statement() = default;

  // Parameters are numbered from 1.
  virtual Statement& bind(int i, std::int64_t v) = 0;
  Statement& bind(int i, int v) { return bind(i, static_cast<std::int64_t>(v)); }
  virtual Statement& bind(int i, double v) = 0;
  virtual Statement& bind(int i, std::string_view text) = 0;
  Statement& bind(int i, const char* text) { return bind(i, std::string_view(text)); }
  Statement& bind(int i, const std::string& text) { return bind(i, std::string_view(text)); }
  virtual Statement& bindBlob(int i, const void* data, std::size_t size) = 0;
  virtual Statement& bindNull(int i) = 0;
  // Binds the next parameter in order (1, 2, ...); reset() starts again at 1.
  template <typename T>
  Statement& add(const T& v) {
    return bind(++cursor_, v);
  }
  Statement& addBlob(const void* data, std::size_t size) { return bindBlob(++cursor_, data, size); }

  // One step: true while a row is available. A failure is kept in status().
  virtual bool step() = 0;
  // Runs to completion; returns the failure, if any.
  virtual Status run() {
    while (step()) {
    }
    Status s = status();
    reset();
    return s;
  }
  virtual void reset() = 0;  // clears bindings too

  virtual std::int64_t int64(int col) const = 0;
  int int32(int col) const { return static_cast<int>(int64(col)); }
  virtual double real(int col) const = 0;
  virtual std::string text(int col) const = 0;
  virtual std::vector<std::uint8_t> blob(int col) const = 0;
  virtual bool isNull(int col) const = 0;
  virtual bool isBlob(int col) const = 0;
  virtual const Status& status() const = 0;
  // The result's columns (valid while a row is available).
  virtual int columnCount() const = 0;
  virtual std::string columnName(int col) const = 0;

  // Which column holds each field of a field table, found by name at the first row read
  // through that table (see shop/field_sql.h) and kept with the prepared statement.
  struct FieldColumns {
    const void* table = nullptr;
    std::vector<int> column;
  };
  FieldColumns& fieldColumns() const { return fieldColumns_; }

 protected:
  int cursor_ = 0;

 private:
  mutable FieldColumns fieldColumns_;
};

// What each engine says differently; everything else is the same SQL.
enum class Dialect { kSqlite, kPostgres };

// A connection of either engine.
class Database {
 public:
  virtual ~Database() = default;
  virtual Dialect dialect() const = 0;
  // `sql` uses ?N (or ?) parameters; each engine takes it in its own form.
  virtual Result<std::unique_ptr<Statement>> prepareStatement(std::string_view sql) const = 0;
  // Runs constant SQL without parameters. "BEGIN IMMEDIATE" opens a transaction that holds
  // the shop's write lock (on every server of the database) until COMMIT or ROLLBACK.
  virtual Status exec(const char* sql) const = 0;
  // Upper bound of this connection's cache, where the engine has one per connection.
  virtual Status setCacheKiB(int kib) const = 0;
};

// BEGIN IMMEDIATE ... COMMIT: the shop's write lock; rolls back unless committed.
class Transaction {
 public:
  explicit Transaction(const Database& db) : db_(db) {}
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  ~Transaction() {
    // Deliberately unchecked: a failed rollback in a destructor has nobody to tell, and an
    // uncommitted transaction is rolled back by the engine when the connection closes anyway.
    if (open_) (void)db_.exec("ROLLBACK");
  }
  Status begin() {
    Status s = db_.exec("BEGIN IMMEDIATE");
    open_ = s.ok();
    return s;
  }
  Status commit() {
    Status s = db_.exec("COMMIT");
    if (s.ok()) open_ = false;
    return s;
  }

 private:
  const Database& db_;
  bool open_ = false;
};

}  // namespace orvo
