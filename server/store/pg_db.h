// PostgreSQL through libpq: a connection and prepared statements with bound parameters.
// Statements are written with ?N parameters, as for SQLite; they reach the server as $N.
#pragma once

#include <libpq-fe.h>

#include <chrono>
#include <cstdint>
#include <functional>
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

// Where connections report that the database went away and came back (the server's log);
// unset, they say nothing. Set once, before any connection opens.
void SetDatabaseLog(std::function<void(const std::string&)> log);

class PgDb;

class PgStmt final : public Statement {
 public:
  // `simple`: no parameters and no rows (transaction control), sent as it is.
  PgStmt(const PgDb& db, std::string name, std::string sql, bool simple, std::vector<Oid> types);
  ~PgStmt() override;

  using Statement::bind;
  Statement& bind(int i, std::int64_t v) override;
  Statement& bind(int i, double v) override;
  Statement& bind(int i, std::string_view text) override;
  Statement& bindBlob(int i, const void* data, std::size_t size) override;
  Statement& bindNull(int i) override;

  bool step() override;
  void reset() override;
  // While the connection defers writes, a statement that is not a SELECT is only sent: its
  // failure comes with the next flush.
  Status run() override;

  std::int64_t int64(int col) const override;
  double real(int col) const override;
  std::string text(int col) const override;
  std::vector<std::uint8_t> blob(int col) const override;
  bool isNull(int col) const override;
  bool isBlob(int col) const override;
  int columnCount() const override;
  std::string columnName(int col) const override;
  const Status& status() const override { return status_; }
  // Prepares the statement on the present session (again after a reconnect).
  Status prepare();

 private:
  struct Param {
    std::string value;
    bool null = true;
    bool binary = false;
  };
  Param& param(int i);
  std::string raw(int col) const;
  // The parameters as libpq takes them.
  struct Values {
    std::vector<const char*> values;
    std::vector<int> lengths;
    std::vector<int> formats;
  };
  Values values();

  const PgDb& db_;
  std::string name_;
  std::string sql_;
  bool simple_;
  int parameters_;
  std::vector<Oid> types_;
  std::uint64_t preparedOn_ = 0;  // the session it is prepared on (0: none)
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

  // A session lost (PostgreSQL restarted, the backend terminated, a failover) is opened again
  // before the next statement that does not belong to the lost transaction, with a growing
  // pause between tries; the statements of the lost transaction fail until it ends (ROLLBACK
  // or COMMIT, which fails). Ok when the session is usable for `sql`.
  Status ready(std::string_view sql) const;
  // Counts the sessions opened: a prepared statement of an older one is prepared again.
  std::uint64_t session() const { return session_; }
  // After a statement ran: notes the transaction it opened or closed, and a lost session.
  void ran(std::string_view sql, bool ok) const;
  bool inTransaction() const { return inTransaction_; }
  // The session is known to be gone (until it is opened again).
  bool lost() const { return lost_; }

  // Writes deferred: from deferWrites(true) on, statements run for their effect alone are sent
  // in libpq's pipeline mode without waiting for their answers, which all come back at the
  // next flush(): before any read, any transaction control, or at flushWrites(). A failure of
  // one of them fails the flush (and so the statement that caused it); the transaction is then
  // aborted, as it would be had the failing statement been waited for.
  void deferWrites(bool on) const { deferring_ = on; }
  bool deferring() const { return deferring_; }
  // Waits for the answers of the writes sent so far; the first failure among them, or Ok.
  Status flushWrites() const;
  // Sends a prepared statement without waiting (pipeline mode); false when it could not be sent.
  Status send(const std::string& name, int count, const char* const* values, const int* lengths,
              const int* formats) const;

 private:
  PgDb() = default;
  Status setUp() const;
  PGconn* conn_ = nullptr;
  mutable int statements_ = 0;
  mutable bool retryable_ = false;
  mutable std::uint64_t session_ = 1;
  mutable bool inTransaction_ = false;
  mutable bool fatal_ = false;  // the last failure ended the session
  mutable bool lost_ = false;   // the session is gone and not yet opened again
  mutable std::string lostBecause_;
  mutable std::chrono::steady_clock::time_point lostAt_{}, nextTry_{};
  mutable std::chrono::milliseconds pause_{0};
  mutable bool deferring_ = false;
  mutable int sent_ = 0;   // writes sent whose answers have not been read
  mutable int syncs_ = 0;  // syncs sent whose answers have not been read
};

}  // namespace orvo
