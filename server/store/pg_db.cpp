// libpq connection and statement wrappers.
#include "store/pg_db.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <utility>

namespace orvo {
namespace {

// Runs SQL written for SQLite on a PostgreSQL server. PgDb rewrites the text once, when it
// prepares a statement; PgStmt collects the bound values as text or raw bytes, sends them at the
// first step() and then walks the result, which libpq holds in memory. Transaction commands skip
// the preparing and go out as plain text. Failures pass through PgDb::check, which also notes
// whether the transaction is worth repeating. A PgStmt keeps a reference to its PgDb, so the PgDb
// must outlive it.
constexpr Oid kByteaOid = 17;
constexpr Oid kBoolOid = 16;
constexpr Oid kTextOid = 25;
// Every writer of the shop's data holds this lock for its transaction, on every server of
// the database: numbers are taken and stock is moved one transaction at a time.
constexpr const char* kBeginWriter = "BEGIN; SELECT pg_advisory_xact_lock(7340031)";

// Matches the start of the text, in capitals and with no space before it. Such statements get no
// name and no parameters.
bool IsSimple(std::string_view sql) {
  for (const char* head : {"BEGIN", "COMMIT", "ROLLBACK", "SAVEPOINT", "RELEASE"}) {
    if (sql.substr(0, std::strlen(head)) == head) return true;
  }
  return false;
}

// Just the exact text BEGIN IMMEDIATE takes the writers' lock, which PostgreSQL frees when the
// transaction ends. A plain BEGIN passes unchanged and does not wait for writers.
const char* SimpleSql(const char* sql) {
  return std::strcmp(sql, "BEGIN IMMEDIATE") == 0 ? kBeginWriter : sql;
}

using Clock = std::chrono::steady_clock;

// Bounds on every wait, so that one hung server (stopped while it holds the shop's lock) cannot
// stop the others: PostgreSQL ends its session after this much idleness inside a transaction,
// which rolls its work back and frees the lock; a writer waits this long for a lock at most.
constexpr const char* kIdleInTransaction = "SET idle_in_transaction_session_timeout = '5s'";
constexpr const char* kLockTimeout = "SET lock_timeout = '10s'";
// Between tries to open a lost session again.
constexpr std::chrono::milliseconds kFirstPause{100}, kLongestPause{2000};
// Deferred writes waiting for their answers at most: their answers are small, but libpq
// writes while nobody reads, so the database server's side must not fill up.
constexpr int kMostSent = 1024;

bool StartsWith(std::string_view sql, std::string_view head) {
  return sql.substr(0, head.size()) == head;
}
bool Begins(std::string_view sql) { return StartsWith(sql, "BEGIN"); }
// COMMIT or ROLLBACK of the whole transaction (not ROLLBACK TO a savepoint).
bool Ends(std::string_view sql) {
  return StartsWith(sql, "COMMIT") ||
         (StartsWith(sql, "ROLLBACK") && !StartsWith(sql, "ROLLBACK TO"));
}
// A ROLLBACK goes out whatever the deferred writes before it did.
bool RollsBack(std::string_view sql) { return StartsWith(sql, "ROLLBACK"); }

std::string Trimmed(std::string msg) {
  while (!msg.empty() && (msg.back() == '\n' || msg.back() == ' ')) msg.pop_back();
  for (char& ch : msg)
    if (ch == '\n') ch = ' ';
  return msg;
}

std::mutex gLogMu;
std::function<void(const std::string&)> gLog;

// The same line from several sessions (the writer and each reader) is said once in ten seconds.
void LogOnce(const std::string& line) {
  static std::string last;
  static Clock::time_point lastAt{};
  std::lock_guard lock(gLogMu);
  if (!gLog) return;
  const auto now = Clock::now();
  if (line == last && now - lastAt < std::chrono::seconds(10)) return;
  last = line;
  lastAt = now;
  gLog(line);
}

}  // namespace

void SetDatabaseLog(std::function<void(const std::string&)> log) {
  std::lock_guard lock(gLogMu);
  gLog = std::move(log);
}

bool IsPostgresTarget(std::string_view target) {
  return target.substr(0, 13) == "postgresql://" || target.substr(0, 11) == "postgres://";
}

std::string ShopFilesBase(const std::string& target) {
  if (!IsPostgresTarget(target)) return target;
  const char* base = std::getenv("ORVO_SHOP_FILES");
  return base && *base ? base : "shop.db";
}

Status CheckPostgresTarget(std::string_view target) {
  const std::string_view rest = target.substr(target.find("//") + 2);
  const std::size_t at = rest.find('@');
  // Without an @ there is no user part, so the colon before a port number is not mistaken for one
  // before a password. The target must contain //, as those accepted by IsPostgresTarget do.
  const std::string_view user = at == std::string_view::npos ? "" : rest.substr(0, at);
  if (user.find(':') != std::string_view::npos || target.find("password=") != std::string::npos) {
    return Status::Invalid(
        "the database address must not hold a password: put it in the PGPASSFILE (~/.pgpass) or "
        "a service file");
  }
  return Status::Ok();
}

std::string PostgresParameters(std::string_view sql) {
  std::string out;
  out.reserve(sql.size() + 16);
  int next = 0;
  bool quoted = false;
  for (std::size_t i = 0; i < sql.size(); ++i) {
    const char ch = sql[i];
    // A doubled quote inside a text flips this twice and so leaves it as it was. Double quotes are
    // not tracked.
    if (ch == '\'') quoted = !quoted;
    if (quoted || ch != '?') {
      out += ch;
      continue;
    }
    std::size_t j = i + 1;
    while (j < sql.size() && sql[j] >= '0' && sql[j] <= '9') ++j;
    out += '$';
    if (j > i + 1) {
      out.append(sql.substr(i + 1, j - i - 1));
      // The loop adds one itself, so it goes on with the character after the number.
      i = j - 1;
    } else {
      out += std::to_string(++next);
    }
  }
  return out;
}

std::string PostgresUpsert(std::string_view sql) {
  constexpr std::string_view kReplace = "INSERT OR REPLACE INTO ";
  if (sql.substr(0, kReplace.size()) != kReplace) return std::string(sql);
  const std::size_t open = sql.find('(');
  const std::size_t close = sql.find(')', open);
  std::string out = "INSERT INTO " + std::string(sql.substr(kReplace.size()));
  std::vector<std::string> columns;
  std::string column;
  for (char ch : sql.substr(open + 1, close - open - 1)) {
    if (ch == ',') {
      columns.push_back(column);
      column.clear();
    } else if (ch != ' ') {
      column += ch;
    }
  }
  columns.push_back(column);
  out += " ON CONFLICT(" + columns[0] + ") DO UPDATE SET ";
  for (std::size_t i = 1; i < columns.size(); ++i) {
    if (i > 1) out += ", ";
    out += columns[i] + " = excluded." + columns[i];
  }
  return out;
}

PgStmt::PgStmt(const PgDb& db, std::string name, std::string sql, bool simple,
               std::vector<Oid> types)
    : db_(db),
      name_(std::move(name)),
      sql_(std::move(sql)),
      simple_(simple),
      parameters_(static_cast<int>(types.size())),
      types_(std::move(types)) {}

Status PgStmt::prepare() {
  Status s = db_.check(PQprepare(db_.handle(), name_.c_str(), sql_.c_str(),
                                 static_cast<int>(types_.size()), types_.data()),
                       "prepare");
  if (s.ok()) preparedOn_ = db_.session();
  return s;
}

PgStmt::~PgStmt() {
  if (result_) PQclear(result_);
  if (!simple_ && preparedOn_ == db_.session() && PQstatus(db_.handle()) == CONNECTION_OK &&
      PQpipelineStatus(db_.handle()) == PQ_PIPELINE_OFF) {
    // The name is this program's own ("s" and a number).
    const std::string sql = "DEALLOCATE " + name_;
    PQclear(PQexec(db_.handle(), sql.c_str()));
  }
}

// Parameters count from 1. Binding number 3 first makes 1 and 2 as well, and they stay NULL until
// bound.
PgStmt::Param& PgStmt::param(int i) {
  if (i < 1) i = 1;
  if (params_.size() < static_cast<std::size_t>(i)) params_.resize(static_cast<std::size_t>(i));
  return params_[static_cast<std::size_t>(i - 1)];
}

Statement& PgStmt::bind(int i, std::int64_t v) {
  param(i) = Param{std::to_string(v), false, false};
  return *this;
}

Statement& PgStmt::bind(int i, double v) {
  std::string text;
  if (std::isnan(v)) {
    text = "NaN";
  } else if (std::isinf(v)) {
    text = v > 0 ? "Infinity" : "-Infinity";
  } else {
    char buf[32];
    // Writes the shortest text that reads back as the same double, so the value loses nothing on
    // its way; 32 characters are enough for it.
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    text.assign(buf, r.ptr);
  }
  param(i) = Param{std::move(text), false, false};
  return *this;
}

Statement& PgStmt::bind(int i, std::string_view text) {
  param(i) = Param{std::string(text), false, false};
  return *this;
}

Statement& PgStmt::bindBlob(int i, const void* data, std::size_t size) {
  // Marked binary, so the server takes the bytes as they are, zero bytes included, with no
  // escaping.
  param(i) = Param{std::string(static_cast<const char*>(data), size), false, true};
  return *this;
}

Statement& PgStmt::bindNull(int i) {
  param(i) = Param{};
  return *this;
}

PgStmt::Values PgStmt::values() {
  Values v;
  // Exactly the statement's parameters: one it has and was not bound is NULL.
  params_.resize(static_cast<std::size_t>(parameters_));
  for (const Param& p : params_) {
    v.values.push_back(p.null ? nullptr : p.value.data());
    v.lengths.push_back(static_cast<int>(p.value.size()));
    v.formats.push_back(p.binary ? 1 : 0);
  }
  return v;
}

Status PgStmt::run() {
  if (simple_ || !db_.deferring() || StartsWith(sql_, "SELECT")) return Statement::run();
  Status s = db_.ready(sql_);
  if (s.ok() && preparedOn_ != db_.session()) {
    s = db_.flushWrites();
    if (s.ok()) s = prepare();
    if (!s.ok()) db_.ran(sql_, false);
  }
  if (s.ok()) {
    const Values v = values();
    s = db_.send(name_, static_cast<int>(v.values.size()), v.values.data(), v.lengths.data(),
                 v.formats.data());
  }
  reset();
  return s;
}

bool PgStmt::step() {
  if (!ran_) {
    ran_ = true;
    // What was sent before is answered first; a COMMIT after a failed write is not sent at all
    // (PostgreSQL would answer it with a rollback that looks like success).
    if (Status s = db_.flushWrites(); !s.ok() && !(simple_ && RollsBack(sql_))) {
      status_ = s;
      return false;
    }
    // Outside any transaction, a statement whose session turns out to be gone is tried once
    // more on a new one when nothing of it can have been applied: a failed prepare, or a read.
    const bool again = !simple_ && StartsWith(sql_, "SELECT");
    for (int attempt = 0;; ++attempt) {
      if (Status s = db_.ready(sql_); !s.ok()) {
        status_ = s;
        return false;
      }
      const bool inside = db_.inTransaction();
      if (!simple_ && preparedOn_ != db_.session()) {
        if (Status s = prepare(); !s.ok()) {
          status_ = s;
          db_.ran(sql_, false);
          if (attempt == 0 && !inside && db_.lost()) continue;
          return false;
        }
      }
      PGresult* r = nullptr;
      if (simple_) {
        if (sql_ == "BEGIN IMMEDIATE") db_.beginning();
        r = PQexec(db_.handle(), SimpleSql(sql_.c_str()));
      } else {
        const Values v = values();
        r = PQexecPrepared(db_.handle(), name_.c_str(), static_cast<int>(v.values.size()),
                           v.values.data(), v.lengths.data(), v.formats.data(), 0);
      }
      const ExecStatusType st = PQresultStatus(r);
      if (st == PGRES_TUPLES_OK) {
        result_ = r;
        db_.ran(sql_, true);
        break;
      }
      status_ = db_.check(r, "statement");
      db_.ran(sql_, status_.ok());
      if (status_.ok()) return false;
      if (again && attempt == 0 && !inside && db_.lost()) {
        status_ = Status::Ok();
        continue;
      }
      return false;
    }
  }
  if (!result_) return false;
  ++row_;
  return row_ < PQntuples(result_);
}

// Drops the bound values along with the rows and the status, so read the status first and bind
// everything again afterwards.
void PgStmt::reset() {
  if (result_) PQclear(result_);
  result_ = nullptr;
  row_ = -1;
  ran_ = false;
  params_.clear();
  status_ = Status::Ok();
  cursor_ = 0;
}

std::string PgStmt::raw(int col) const {
  if (!result_ || row_ < 0 || PQgetisnull(result_, row_, col)) return {};
  const char* v = PQgetvalue(result_, row_, col);
  const int n = PQgetlength(result_, row_, col);
  // Results are asked for in text form, where bytea arrives escaped and must be turned back into
  // bytes. Other types are taken as they come.
  if (PQftype(result_, col) != kByteaOid) return std::string(v, static_cast<std::size_t>(n));
  std::size_t size = 0;
  unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(v), &size);
  if (!bytes) return {};
  std::string out(reinterpret_cast<const char*>(bytes), size);
  PQfreemem(bytes);
  return out;
}

std::int64_t PgStmt::int64(int col) const {
  const std::string v = raw(col);
  if (PQftype(result_, col) == kBoolOid) return v == "t" ? 1 : 0;
  std::int64_t n = 0;
  auto r = std::from_chars(v.data(), v.data() + v.size(), n);
  // For 12.75 the integer reading stops at the point, and the second reading gives 12. NULL
  // arrives as an empty text and ends as 0, so ask isNull() where the difference matters.
  if (r.ec != std::errc() || r.ptr != v.data() + v.size()) {
    // A numeric or floating value (a sum, say): its whole part.
    double d = 0;
    std::from_chars(v.data(), v.data() + v.size(), d);
    n = static_cast<std::int64_t>(d);
  }
  return n;
}

double PgStmt::real(int col) const {
  const std::string v = raw(col);
  if (v == "NaN") return std::nan("");
  if (v == "Infinity" || v == "-Infinity") return v[0] == '-' ? -HUGE_VAL : HUGE_VAL;
  double d = 0;
  std::from_chars(v.data(), v.data() + v.size(), d);
  return d;
}

std::string PgStmt::text(int col) const { return raw(col); }

std::vector<std::uint8_t> PgStmt::blob(int col) const {
  const std::string v = raw(col);
  return std::vector<std::uint8_t>(v.begin(), v.end());
}

bool PgStmt::isNull(int col) const {
  return !result_ || row_ < 0 || PQgetisnull(result_, row_, col);
}

bool PgStmt::isBlob(int col) const { return !isNull(col) && PQftype(result_, col) == kByteaOid; }

int PgStmt::columnCount() const { return result_ ? PQnfields(result_) : 0; }

std::string PgStmt::columnName(int col) const {
  const char* name = result_ ? PQfname(result_, col) : nullptr;
  return name ? name : "";
}

PgDb::~PgDb() {
  if (conn_) PQfinish(conn_);
}

Result<std::unique_ptr<PgDb>> PgDb::open(const std::string& conninfo) {
  if (Status s = CheckPostgresTarget(conninfo); !s.ok()) return s;
  std::unique_ptr<PgDb> db(new PgDb);
  // A host that does not answer, or a network cut, is noticed in seconds; the address's own
  // settings of these come later and win.
  const char* keys[] = {"connect_timeout",  "keepalives_idle", "keepalives_interval",
                        "keepalives_count", "dbname",          nullptr};
  const char* values[] = {"5", "10", "5", "3", conninfo.c_str(), nullptr};
  db->conn_ = PQconnectdbParams(keys, values, 1);
  if (!db->conn_ || PQstatus(db->conn_) != CONNECTION_OK) {
    std::string msg = db->conn_ ? PQerrorMessage(db->conn_) : "out of memory";
    return Status::IoError("cannot open database: " + Trimmed(msg));
  }
  if (Status s = db->setUp(); !s.ok()) return s;
  return db;
}

Status PgDb::setUp() const {
  for (const char* setup :
       {"SET client_encoding = 'UTF8'", "SET client_min_messages = warning",
        "SET standard_conforming_strings = on", kIdleInTransaction, kLockTimeout}) {
    if (Status s = check(PQexec(conn_, setup), "command"); !s.ok()) return s;
  }
  return Status::Ok();
}

Status PgDb::ready(std::string_view sql) const {
  if (inTransaction_) {
    if (!lost_) return Status::Ok();
    if (Ends(sql)) inTransaction_ = false;
    return Status::IoError("database connection lost: " + lostBecause_ +
                           " (the transaction was rolled back)");
  }
  if (!lost_ && PQstatus(conn_) == CONNECTION_OK) return Status::Ok();
  if (!lost_) ran(sql, false);
  const auto now = Clock::now();
  if (now < nextTry_) return Status::IoError("database unavailable: " + lostBecause_);
  PQreset(conn_);
  if (PQstatus(conn_) == CONNECTION_OK && setUp().ok()) {
    lost_ = false;
    ++session_;
    pause_ = std::chrono::milliseconds(0);
    const auto after = std::chrono::duration_cast<std::chrono::milliseconds>(now - lostAt_);
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%lld.%01lld",
                  static_cast<long long>(after.count() / 1000),
                  static_cast<long long>(after.count() % 1000 / 100));
    const char* host = PQhost(conn_);
    LogOnce(std::string("database connection open again") +
            (host && *host ? std::string(" (") + host + ":" + PQport(conn_) + ")" : "") +
            " after " + seconds + " s");
    return Status::Ok();
  }
  lostBecause_ = Trimmed(PQerrorMessage(conn_));
  pause_ = pause_.count() == 0 ? kFirstPause : std::min(pause_ * 2, kLongestPause);
  nextTry_ = now + pause_;
  LogOnce("database unavailable: " + lostBecause_ + "; trying again every " +
          std::to_string(kLongestPause.count() / 1000) + " s");
  return Status::IoError("database unavailable: " + lostBecause_);
}

void PgDb::ran(std::string_view sql, bool ok) const {
  if (ok) {
    if (Begins(sql)) inTransaction_ = true;
    if (Ends(sql)) inTransaction_ = false;
    return;
  }
  if (PQstatus(conn_) != CONNECTION_OK || fatal_) {
    fatal_ = false;
    if (!lost_) {
      lost_ = true;
      lostBecause_ = Trimmed(PQerrorMessage(conn_));
      if (lostBecause_.empty()) lostBecause_ = "the session ended";
      lostAt_ = nextTry_ = Clock::now();
      pause_ = std::chrono::milliseconds(0);
      LogOnce("database connection lost: " + lostBecause_ + "; connecting again");
    }
    if (Begins(sql) || Ends(sql)) inTransaction_ = false;
    return;
  }
  if (Begins(sql)) {
    // A BEGIN that failed half-way (the shop's lock not granted in time) leaves an aborted
    // transaction behind, which nobody would end.
    if (PQtransactionStatus(conn_) != PQTRANS_IDLE) PQclear(PQexec(conn_, "ROLLBACK"));
    inTransaction_ = false;
  }
  if (Ends(sql)) inTransaction_ = false;  // a failed COMMIT has rolled back
}

Status PgDb::check(PGresult* r, std::string_view what) const {
  const ExecStatusType st = PQresultStatus(r);
  Status out;
  if (!r || (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK)) {
    const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    retryable_ = state && (std::strcmp(state, "40001") == 0 || std::strcmp(state, "40P01") == 0);
    // The session is over (terminated, shut down, timed out idle in a transaction, or the
    // link is gone), even where libpq has not yet seen the socket close.
    fatal_ = state && (std::strncmp(state, "57P", 3) == 0 || std::strncmp(state, "08", 2) == 0 ||
                       std::strcmp(state, "25P03") == 0);
    std::string msg = r ? PQresultErrorMessage(r) : PQerrorMessage(conn_);
    out = Status::IoError("database " + std::string(what) + ": " + Trimmed(msg));
  }
  if (r) PQclear(r);
  return out;
}

Status PgDb::send(const std::string& name, int count, const char* const* values, const int* lengths,
                  const int* formats) const {
  if (PQpipelineStatus(conn_) == PQ_PIPELINE_OFF && PQenterPipelineMode(conn_) != 1)
    return Status::IoError("database statement: " + Trimmed(PQerrorMessage(conn_)));
  bool sent = PQsendQueryPrepared(conn_, name.c_str(), count, values, lengths, formats, 0) == 1;
  if (sent) ++sent_;
  // Each write is followed by a sync: PostgreSQL's idle-in-transaction timeout only runs once
  // it has answered a sync, and a server stopped between two writes must not hold the shop's
  // lock for ever.
  if (sent && PQpipelineSync(conn_) == 1) {
    ++syncs_;
  } else {
    sent = false;
  }
  if (!sent) {
    Status s = Status::IoError("database statement: " + Trimmed(PQerrorMessage(conn_)));
    (void)flushWrites();  // what went before, answered; this one failed anyway
    ran("", false);
    return s;
  }
  if (sent_ >= kMostSent) return flushWrites();
  return Status::Ok();
}

Status PgDb::flushWrites() const {
  if (PQpipelineStatus(conn_) == PQ_PIPELINE_OFF) return Status::Ok();
  const int sent = std::exchange(sent_, 0);
  const int syncs = std::exchange(syncs_, 0);
  Status first;
  // Each write's answer ends with a null result, and each sync is answered. Only the first
  // failure says why: the rest of the transaction fails after it.
  int synced = 0, ends = 0;
  while (synced < syncs) {
    PGresult* r = PQgetResult(conn_);
    if (!r) {
      if (PQstatus(conn_) != CONNECTION_OK || ++ends > sent) break;
      continue;
    }
    const ExecStatusType st = PQresultStatus(r);
    if (st == PGRES_PIPELINE_SYNC) {
      ++synced;
      PQclear(r);
    } else if (st == PGRES_PIPELINE_ABORTED || !first.ok()) {
      PQclear(r);
    } else if (Status s = check(r, "statement"); !s.ok()) {
      first = std::move(s);
    }
  }
  if (first.ok() && (synced < syncs || PQstatus(conn_) != CONNECTION_OK))
    first = Status::IoError("database connection lost: " + Trimmed(PQerrorMessage(conn_)));
  (void)PQexitPipelineMode(conn_);
  if (!first.ok()) ran("", false);
  return first;
}

Result<std::unique_ptr<Statement>> PgDb::prepareStatement(std::string_view sql) const {
  if (Status s = flushWrites(); !s.ok()) return s;
  if (IsSimple(sql)) {
    return std::unique_ptr<Statement>(new PgStmt(*this, "", std::string(sql), true, {}));
  }
  std::string name = "s" + std::to_string(++statements_);
  const std::string text = PostgresParameters(PostgresUpsert(sql));
  // Parameters the text skips (a statement that binds ?1 without using it) get a type of
  // their own, which PostgreSQL could not tell from the text.
  std::vector<Oid> types;
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '$' || text[i + 1] < '0' || text[i + 1] > '9') continue;
    std::size_t n = 0;
    for (std::size_t j = i + 1; j < text.size() && text[j] >= '0' && text[j] <= '9'; ++j)
      n = n * 10 + static_cast<std::size_t>(text[j] - '0');
    if (n > types.size()) types.resize(n, kTextOid);
    types[n - 1] = 0;
  }
  // Prepared now, and again on the first step on each new session; a prepare that finds the
  // session gone outside a transaction is tried once more on a new one.
  std::unique_ptr<PgStmt> st(new PgStmt(*this, std::move(name), text, false, std::move(types)));
  for (int attempt = 0;; ++attempt) {
    if (Status s = ready(text); !s.ok()) return s;
    const bool inside = inTransaction_;
    Status s = st->prepare();
    if (s.ok()) break;
    ran(text, false);
    if (attempt == 0 && !inside && lost_) continue;
    return s;
  }
  return std::unique_ptr<Statement>(std::move(st));
}

Status PgDb::exec(const char* sql) const {
  if (Status s = flushWrites(); !s.ok() && !RollsBack(sql)) return s;
  // A BEGIN that finds the session gone has done nothing: it is tried once more on a new one.
  for (int attempt = 0;; ++attempt) {
    if (Status s = ready(sql); !s.ok()) return s;
    if (std::strcmp(sql, "BEGIN IMMEDIATE") == 0) beginning();
    Status s = check(PQexec(conn_, SimpleSql(sql)), "command");
    ran(sql, s.ok());
    if (s.ok() || attempt > 0 || !Begins(sql) || !lost_) return s;
  }
}

}  // namespace orvo
