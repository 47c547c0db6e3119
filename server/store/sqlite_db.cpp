// SQLite connection and statement wrappers.
#include "store/sqlite_db.h"

#include <string>
#include <utility>

#include "store/text_search.h"

namespace orvo {
namespace {

// orvo_fold(text): the upper-cased Windows-1252 form of a UTF-8 text, as UTF-8 again, which
// the trigram indexes hold so that a "contains" match there is the byte-wise match of the
// folded texts.
void FoldFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
  const auto* text = sqlite3_value_text(argv[0]);
  // Read after sqlite3_value_text, since that call may convert the value to UTF-8 and so change
  // its byte count.
  const int n = sqlite3_value_bytes(argv[0]);
  // SQL NULL folds to the empty text, so the function never passes NULL on to an index.
  if (!text) {
    sqlite3_result_text(ctx, "", 0, SQLITE_STATIC);
    return;
  }
  const std::string folded = FoldedUtf8(
      std::string_view(reinterpret_cast<const char*>(text), static_cast<std::size_t>(n)));
  // SQLITE_TRANSIENT makes SQLite copy the bytes before `folded` is destroyed on return.
  sqlite3_result_text(ctx, folded.data(), static_cast<int>(folded.size()), SQLITE_TRANSIENT);
}

}  // namespace

// The statement held so far is finalized first, and `o` is left with null so that only one object
// finalizes the handle. db_ is merely borrowed and is not closed here.
SqliteStmt& SqliteStmt::operator=(SqliteStmt&& o) noexcept {
  if (this != &o) {
    if (stmt_) sqlite3_finalize(stmt_);
    db_ = o.db_;
    stmt_ = std::exchange(o.stmt_, nullptr);
    status_ = std::move(o.status_);
    bindStatus_ = std::move(o.bindStatus_);
    cursor_ = o.cursor_;
  }
  return *this;
}

SqliteStmt::~SqliteStmt() {
  if (stmt_) sqlite3_finalize(stmt_);
}

// A bind that fails (a parameter number out of range, a value too large) is kept and
// refuses the next step, so a statement never runs with a parameter left unset.
void SqliteStmt::checkBind(int rc, int i) {
  // Only the first failure is kept: if parameters 2 and 3 both fail, the message names 2.
  if (rc == SQLITE_OK || !bindStatus_.ok()) return;
  bindStatus_ = Status::IoError("database: cannot bind parameter " + std::to_string(i) + ": " +
                                sqlite3_errstr(rc));
}

Statement& SqliteStmt::bind(int i, std::int64_t v) {
  checkBind(sqlite3_bind_int64(stmt_, i, v), i);
  return *this;
}
Statement& SqliteStmt::bind(int i, double v) {
  checkBind(sqlite3_bind_double(stmt_, i, v), i);
  return *this;
}
Statement& SqliteStmt::bind(int i, std::string_view text) {
  checkBind(
      sqlite3_bind_text(stmt_, i, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT), i);
  return *this;
}
Statement& SqliteStmt::bindBlob(int i, const void* data, std::size_t size) {
  // SQLite binds NULL when given a null pointer, so a size of 0 passes "" instead and stores a
  // zero-length blob.
  checkBind(sqlite3_bind_blob(stmt_, i, size ? data : "", static_cast<int>(size), SQLITE_TRANSIENT),
            i);
  return *this;
}
Statement& SqliteStmt::bindNull(int i) {
  checkBind(sqlite3_bind_null(stmt_, i), i);
  return *this;
}

// False means either that the rows have run out or that the step failed; only status() tells them
// apart. A failed bind also reaches status() here, not at the bind call.
bool SqliteStmt::step() {
  if (!bindStatus_.ok()) {
    status_ = bindStatus_;
    return false;
  }
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc != SQLITE_DONE) {
    status_ = Status::IoError(std::string("database: ") + sqlite3_errmsg(db_));
  }
  return false;
}

void SqliteStmt::reset() {
  // The reset must precede new binds, which SQLite refuses on a statement still in mid-run. It
  // keeps the old parameter values, so the next call sets them to NULL and every parameter has to
  // be bound again.
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
  status_ = Status::Ok();
  bindStatus_ = Status::Ok();
  cursor_ = 0;
}

std::string SqliteStmt::text(int col) const {
  // The text is fetched before its length, because the conversion can change the byte count. NULL
  // and empty text both come back as an empty string; isNull() distinguishes them.
  const auto* p = sqlite3_column_text(stmt_, col);
  const int n = sqlite3_column_bytes(stmt_, col);
  return p ? std::string(reinterpret_cast<const char*>(p), static_cast<std::size_t>(n))
           : std::string();
}

std::vector<std::uint8_t> SqliteStmt::blob(int col) const {
  const auto* p = static_cast<const std::uint8_t*>(sqlite3_column_blob(stmt_, col));
  const int n = sqlite3_column_bytes(stmt_, col);
  return p ? std::vector<std::uint8_t>(p, p + n) : std::vector<std::uint8_t>();
}

SqliteDb& SqliteDb::operator=(SqliteDb&& o) noexcept {
  if (this != &o) {
    // The v2 close puts off freeing the connection until its last statement is finalized, so a
    // SqliteStmt may outlive its SqliteDb.
    if (db_) sqlite3_close_v2(db_);
    db_ = std::exchange(o.db_, nullptr);
  }
  return *this;
}

SqliteDb::~SqliteDb() {
  if (db_) sqlite3_close_v2(db_);
}

Result<SqliteDb> SqliteDb::open(const std::string& path, Mode mode) {
  // Without memory statistics SQLite takes no global lock on every allocation, which the
  // many connection threads would otherwise contend for.
  static const int configured = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
  (void)configured;
  // Without SQLite's own mutex, a connection must not be used by two threads at the same time.
  int flags = SQLITE_OPEN_NOMUTEX;
  switch (mode) {
    case Mode::kReadWrite:
      flags |= SQLITE_OPEN_READWRITE;
      break;
    case Mode::kReadOnly:
      flags |= SQLITE_OPEN_READONLY;
      break;
    case Mode::kCreate:
      flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
      break;
  }
  // SQLite usually hands back a handle even when opening fails; holding it in `db` closes it on
  // every early return.
  SqliteDb db;
  const int rc = sqlite3_open_v2(path.c_str(), &db.db_, flags, nullptr);
  if (rc != SQLITE_OK) {
    std::string msg = "cannot open database " + path + ": " +
                      (db.db_ ? sqlite3_errmsg(db.db_) : sqlite3_errstr(rc));
    return Status::IoError(msg);
  }
  sqlite3_extended_result_codes(db.db_, 1);
  sqlite3_busy_timeout(db.db_, 10000);
  // Functions belong to the connection, not the database file, so each open registers this one
  // again.
  if (sqlite3_create_function(db.db_, "orvo_fold", 1,
                              SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                              FoldFunction, nullptr, nullptr) != SQLITE_OK) {
    return db.error("function");
  }
  // Switching to WAL writes to the database file, which a read-only connection cannot do.
  if (mode != Mode::kReadOnly) {
    if (Status s = db.exec("PRAGMA journal_mode=WAL"); !s.ok()) return s;
  }
  for (const char* pragma :
       {"PRAGMA synchronous=FULL", "PRAGMA foreign_keys=ON", "PRAGMA temp_store=MEMORY"}) {
    if (Status s = db.exec(pragma); !s.ok()) return s;
  }
  if (Status s = db.setCacheKiB(kDefaultCacheKiB); !s.ok()) return s;
  return db;
}

// Sizes below 1 become 1, which keeps the minus sign single: 8192 gives -8192, while 0 and -5 both
// give -1.
Status SqliteDb::setCacheKiB(int kib) const {
  // A negative cache_size is a size in KiB; the value is this program's own number.
  const std::string pragma = "PRAGMA cache_size=-" + std::to_string(kib > 0 ? kib : 1);
  return exec(pragma.c_str());
}

void SqliteDb::onRowChange(RowChanged changed, void* context) const {
  // A connection has one update hook, so a new callback replaces the earlier one.
  sqlite3_update_hook(db_, changed, changed ? context : nullptr);
}

Result<SqliteStmt> SqliteDb::prepare(std::string_view sql) const {
  sqlite3_stmt* stmt = nullptr;
  // Only the first statement in `sql` is compiled. Blank or comment-only SQL succeeds with a null
  // statement, which valid() reports.
  if (sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                         &stmt, nullptr) != SQLITE_OK) {
    return error("prepare");
  }
  return SqliteStmt(db_, stmt);
}

Result<std::unique_ptr<Statement>> SqliteDb::prepareStatement(std::string_view sql) const {
  auto s = prepare(sql);
  if (!s.ok()) return s.status();
  return std::unique_ptr<Statement>(new SqliteStmt(std::move(s).value()));
}

Status SqliteDb::exec(const char* sql) const {
  char* err = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &err) != SQLITE_OK) {
    std::string msg = std::string("database: ") + (err ? err : "error") + " (" + sql + ")";
    // SQLite allocated the message, so its own free releases it, after the text has been copied
    // into `msg`.
    sqlite3_free(err);
    return Status::IoError(msg);
  }
  return Status::Ok();
}

// Reads the connection's most recent error, so call it right after the failure, before another
// SQLite call replaces the message.
Status SqliteDb::error(std::string_view what) const {
  return Status::IoError(std::string("database ") + std::string(what) + ": " + sqlite3_errmsg(db_));
}

}  // namespace orvo
