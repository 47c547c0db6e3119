// PostgreSQL through libpq: a connection and prepared statements with bound parameters.
// Statements are written with ?N parameters, as for SQLite; they reach the server as $N.
#pragma once

#include <libpq-fe.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "store/statement.h"

namespace orvo {

// Whether a --db value names a PostgreSQL database rather than a file.
bool IsPostgresTarget(std::string_view target);
// A connection string that carries a password is refused: the password comes from the
// PGPASSFILE (~/.pgpass) or the service file, never from a command line.
Status CheckPostgresTarget(std::string_view target);
// The path the shop's own files (keys, certificates, pictures) are named from: the database
// file itself, or for a PostgreSQL database $ORVO_SHOP_FILES (default "shop.db" in the
// working folder), so that the files of a migrated shop keep their names.
std::string ShopFilesBase(const std::string& target);
// The ?N / ? parameters of `sql` as $N, outside quoted texts.
std::string PostgresParameters(std::string_view sql);

// "INSERT OR REPLACE INTO t(key, a, b) ..." as PostgreSQL's upsert on the first column
// named, which in every such statement of this program is the table's key.
std::string PostgresUpsert(std::string_view sql);

class PgDb;

class PgStmt final : public Statement {
 public:
  // `simple`: no parameters and no rows (transaction control), sent as it is.
  PgStmt(const PgDb& db, std::string name, std::string sql, bool simple, int parameters);
  ~PgStmt() override;

  using Statement::bind;
  Statement& bind(int i, std::int64_t v) override;
  Statement& bind(int i, double v) override;
  Statement& bind(int i, std::string_view text) override;
  Statement& bindBlob(int i, const void* data, std::size_t size) override;
  Statement& bindNull(int i) override;

  bool step() override;
  void reset() override;

  std::int64_t int64(int col) const override;
  double real(int col) const override;
  std::string text(int col) const override;
  std::vector<std::uint8_t> blob(int col) const override;
  bool isNull(int col) const override;
  bool isBlob(int col) const override;
  int columnCount() const override;
  std::string columnName(int col) const override;
  const Status& status() const override { return status_; }

 private:
  struct Param {
    std::string value;
    bool null = true;
    bool binary = false;
  };
  Param& param(int i);
  std::string raw(int col) const;

  const PgDb& db_;
  std::string name_;
  std::string sql_;
  bool simple_;
  int parameters_;
  std::vector<Param> params_;
  PGresult* result_ = nullptr;
  int row_ = -1;
  bool ran_ = false;
  Status status_;
};

class PgDb final : public Database {
 public:
  ~PgDb() override;
  PgDb(const PgDb&) = delete;
  PgDb& operator=(const PgDb&) = delete;

  static Result<std::unique_ptr<PgDb>> open(const std::string& conninfo);
  Dialect dialect() const override { return Dialect::kPostgres; }
  Result<std::unique_ptr<Statement>> prepareStatement(std::string_view sql) const override;
  Status exec(const char* sql) const override;
  Status setCacheKiB(int) const override { return Status::Ok(); }
  // Whether the last failure was a serialisation failure or deadlock: worth running again.
  bool retryable() const { return retryable_; }
  // A writer's transaction begins: the last failure is history.
  void beginning() const { retryable_ = false; }

  PGconn* handle() const { return conn_; }
  // The failure of `result` (which it clears), or Ok.
  Status check(PGresult* result, std::string_view what) const;

 private:
  PgDb() = default;
  PGconn* conn_ = nullptr;
  mutable int statements_ = 0;
  mutable bool retryable_ = false;
};

}  // namespace orvo
