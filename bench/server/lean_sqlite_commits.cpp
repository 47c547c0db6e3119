// The floor of the server's SQLite commits: plain C++ on the SQLite C API and nothing of the
// project. It stores what the server's writer stores for a 20-line cash sale (the head with
// every column, the lines in one statement, the till's newest row and attempt key by the
// schema's triggers), with the same pragmas (WAL, synchronous=FULL, foreign keys, a 32 MiB
// cache), the same group commit (batches of --batch sales, one COMMIT each), the stock
// summed per item and written every 5 s with its counter, and passive checkpoints twice a
// second on a connection of their own, as the server runs them. With --reads each sale also
// makes the reads the server's commit rule makes: the till's attempt under the sale's key
// (and whether it is the till's newest), the out-of-stock setting and the stock of every
// line's item. With --journal each sale also writes the rows the server's journal writes for
// it (no hashing or signing, only the rows): an entry of the same size (a 300-byte body, the
// two hashes and the signature), 16 entries a statement, and each batch the running totals
// of its tills and of the shop. Prepared statements throughout.
//
// Usage: bench_lean_sqlite_commits --db SHOP --sales N [--batch 64] [--tills 64] [--reads]
//                                  [--journal] [--items 1000000] [--seed S]
// Prints one line: "lean: N sales in S s: R sales/s (batches of B, reads on|off, journal
// rows on|off)".
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "zipf_items.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kLines = 20;

[[noreturn]] void Fail(sqlite3* db, const char* what) {
  std::fprintf(stderr, "lean: %s: %s\n", what, db ? sqlite3_errmsg(db) : "no database");
  std::exit(1);
}

void Exec(sqlite3* db, const char* sql) {
  if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) Fail(db, sql);
}

sqlite3_stmt* Prepare(sqlite3* db, const std::string& sql) {
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v3(db, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK)
    Fail(db, sql.c_str());
  return s;
}

// Steps a statement to its end (or its first row when `row`), then resets it.
bool Step(sqlite3* db, sqlite3_stmt* s, bool row = false) {
  const int rc = sqlite3_step(s);
  if (rc != SQLITE_DONE && rc != SQLITE_ROW) Fail(db, sqlite3_sql(s));
  const bool got = rc == SQLITE_ROW;
  if (!row || !got) sqlite3_reset(s);  // a row stays readable until the caller resets
  return got;
}

sqlite3* Open(const char* path) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path, &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) Fail(db, "open");
  sqlite3_busy_timeout(db, 10000);
  return db;
}

// Passive checkpoints every 500 ms, a restart when the log has grown long.
class Checkpoints {
 public:
  explicit Checkpoints(const char* path) : db_(Open(path)), thread_([this] { loop(); }) {}
  ~Checkpoints() {
    {
      std::lock_guard lock(mu_);
      stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
    sqlite3_close(db_);
  }

 private:
  void loop() {
    Exec(db_, "PRAGMA cache_size=-256");
    std::unique_lock lock(mu_);
    while (!wake_.wait_for(lock, std::chrono::milliseconds(500), [this] { return stop_; })) {
      int log = 0, done = 0;
      sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, &log, &done);
      if (log >= 16384)
        sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_RESTART, &log, &done);
    }
  }
  sqlite3* db_;
  std::mutex mu_;
  std::condition_variable wake_;
  bool stop_ = false;
  std::thread thread_;
};

std::string LinesInsertSql() {
  std::string s =
      "INSERT INTO transaction_lines(transaction_number, line, item, description, nontaxable, "
      "taxable, tax1, tax2, cost, discount, total) VALUES ";
  for (int r = 0; r < kLines; ++r) s += r ? ",(?,?,?,?,?,?,?,?,?,?,?)" : "(?,?,?,?,?,?,?,?,?,?,?)";
  return s;
}

const char* const kHeadSql =
    "INSERT INTO transactions(number, kind, computer, proposed_number, fingerprint, "
    "committed_at, customer, customer_name, clerk, line_count, total_nontaxable, total_taxable, "
    "subtotal, total_tax1, total_tax2, total_cost, grand_total, total_discount, paid_cash, "
    "paid_eft, paid_eft_other, paid_cheque, balance_before, balance_after, payment_type, "
    "till_time, till_date, note, repayment_form, items_faulty, till, enrolled, stored_ms, "
    "peer_address, inconsistent) "
    "VALUES(?1, 'sale', ?2, ?3, ?4, ?5, 0, '', 1, ?6, 0, 25.0, 25.0, 4.4, 0, 0, 29.4, 0, 29.4, "
    "0, 0, 0, 0, 0, 'Cash', '12:00', '', '', 0, 0, ?2, 0, ?7, '127.0.0.1:50000', 0)";

constexpr int kEntriesPerInsert = 16;

std::string JournalInsertSql(int rows) {
  std::string s =
      "INSERT INTO journal(seq, at, kind, ref, body, prev_hash, hash, signature) VALUES ";
  for (int r = 0; r < rows; ++r) s += r ? ",(?,?,?,?,?,?,?,?)" : "(?,?,?,?,?,?,?,?)";
  return s;
}

// One entry's columns as the server stores a sale's: sizes, not contents, matter here.
struct LeanEntry {
  long long seq, ref;
  std::string at;
  unsigned char body[300], prev[32], hash[32], signature[64];
};

struct Options {
  const char* db = nullptr;
  long long sales = 0;
  int batch = 64;
  int tills = 64;
  bool reads = false;
  bool journal = false;
  long long items = 1000000;
  unsigned seed = 77;
};

Options Parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool more = i + 1 < argc;
    if (a == "--db" && more)
      o.db = argv[++i];
    else if (a == "--sales" && more)
      o.sales = std::atoll(argv[++i]);
    else if (a == "--batch" && more)
      o.batch = std::max(1, std::atoi(argv[++i]));
    else if (a == "--tills" && more)
      o.tills = std::max(1, std::atoi(argv[++i]));
    else if (a == "--items" && more)
      o.items = std::max(1LL, std::atoll(argv[++i]));
    else if (a == "--seed" && more)
      o.seed = static_cast<unsigned>(std::atoll(argv[++i]));
    else if (a == "--reads")
      o.reads = true;
    else if (a == "--journal")
      o.journal = true;
    else {
      std::fprintf(stderr, "lean: unknown argument %s\n", a.c_str());
      std::exit(2);
    }
  }
  if (!o.db || o.sales <= 0) {
    std::fprintf(stderr,
                 "usage: bench_lean_sqlite_commits --db SHOP --sales N [--batch B] "
                 "[--tills T] [--reads] [--journal] [--items N] [--seed S]\n");
    std::exit(2);
  }
  return o;
}

}  // namespace

int main(int argc, char** argv) {
  const Options o = Parse(argc, argv);
  sqlite3* db = Open(o.db);
  for (const char* p :
       {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=FULL", "PRAGMA foreign_keys=ON",
        "PRAGMA temp_store=MEMORY", "PRAGMA cache_size=-32768", "PRAGMA wal_autocheckpoint=0"})
    Exec(db, p);
  Checkpoints checkpoints(o.db);

  sqlite3_stmt* head = Prepare(db, kHeadSql);
  sqlite3_stmt* lines = Prepare(db, LinesInsertSql());
  // The replay rule's look: any attempt of the till stored under the sale's key.
  sqlite3_stmt* attempt = Prepare(
      db,
      "SELECT t.number, t.kind, t.proposed_number, t.fingerprint, t.stored_ms, t.customer, "
      "t.grand_total, t.payment_type, t.paid_cash, t.paid_eft, t.paid_eft_other, t.paid_cheque, "
      "t.repayment_form, t.items_faulty, t.balance_after, t.replays, t.peer_address, "
      "CASE WHEN t.number = (SELECT number FROM till_newest WHERE till = ?1 AND enrolled = 0) "
      "THEN 1 ELSE 0 END FROM till_attempts a JOIN transactions t ON t.number = a.number "
      "WHERE a.till = ?1 AND a.enrolled = 0 AND a.kind = 'sale' AND a.proposed_number = ?2 AND "
      "a.fingerprint = ?3");
  sqlite3_stmt* setting =
      Prepare(db, "SELECT value FROM settings WHERE name = 'sell_out_of_stock'");
  sqlite3_stmt* stock = Prepare(db, "SELECT stock FROM item_stock WHERE number = ?1");
  sqlite3_stmt* addStock =
      Prepare(db, "UPDATE item_stock SET stock = stock + ?2 WHERE number = ?1");
  sqlite3_stmt* through =
      Prepare(db, "INSERT OR REPLACE INTO counters(name, value) VALUES('stock_through', ?1)");
  sqlite3_stmt* highest = Prepare(db, "SELECT max(number) FROM transactions");
  sqlite3_stmt* entries[kEntriesPerInsert + 1] = {};
  for (int n = 1; n <= kEntriesPerInsert && o.journal; ++n)
    entries[n] = Prepare(db, JournalInsertSql(n));
  sqlite3_stmt* totals =
      o.journal ? Prepare(db,
                          "INSERT INTO journal_totals(scope, day, day_from, head, totals) "
                          "VALUES(?1, ?2, ?3, ?4, ?5) ON CONFLICT(scope) DO UPDATE SET day = "
                          "excluded.day, day_from = excluded.day_from, head = excluded.head, "
                          "totals = excluded.totals")
                : nullptr;
  long long seq = 1;
  if (o.journal) {
    sqlite3_stmt* head = Prepare(db, "SELECT max(seq) FROM journal");
    if (Step(db, head, true)) {
      seq = sqlite3_column_int64(head, 0) + 1;
      sqlite3_reset(head);
    }
    sqlite3_finalize(head);
  }
  std::vector<LeanEntry> batchEntries;
  std::vector<int> batchTills;
  unsigned char totalsBlob[11 * 8] = {};

  // The single writer keeps the next number itself.
  long long number = 1;
  if (Step(db, highest, true)) {
    number = sqlite3_column_int64(highest, 0) + 1;
    sqlite3_reset(highest);
  }
  const orvo::ZipfItems zipf(o.items);
  std::mt19937_64 rng(o.seed);
  std::vector<std::string> tillNames(o.tills);
  for (int t = 0; t < o.tills; ++t) tillNames[t] = "LEAN" + std::to_string(t);
  std::vector<long long> proposed(o.tills, 1);
  std::map<long long, long long> moved;  // item order: the table's pages in order
  unsigned char fingerprint[32];
  long long item[kLines];
  char committedAt[32];

  const auto t0 = Clock::now();
  auto folded = t0;
  long long done = 0;
  while (done < o.sales) {
    Exec(db, "BEGIN IMMEDIATE");
    for (int k = 0; k < o.batch && done < o.sales; ++k, ++done) {
      const int till = static_cast<int>(done % o.tills);
      const std::string& name = tillNames[till];
      for (long long& i : item) i = zipf.pick(rng);
      for (int b = 0; b < 32; ++b) fingerprint[b] = static_cast<unsigned char>(rng());
      if (o.reads) {
        sqlite3_bind_text(attempt, 1, name.data(), static_cast<int>(name.size()), SQLITE_STATIC);
        sqlite3_bind_int64(attempt, 2, proposed[till]);
        sqlite3_bind_blob(attempt, 3, fingerprint, sizeof fingerprint, SQLITE_STATIC);
        Step(db, attempt);
        Step(db, setting);
        for (long long i : item) {
          sqlite3_bind_int64(stock, 1, i);
          if (!Step(db, stock, true)) Fail(db, "no such item");
          sqlite3_reset(stock);
        }
      }
      const std::time_t now = std::time(nullptr);
      std::tm tm{};
      gmtime_r(&now, &tm);
      std::strftime(committedAt, sizeof committedAt, "%Y-%m-%dT%H:%M:%SZ", &tm);
      sqlite3_bind_int64(head, 1, number);
      sqlite3_bind_text(head, 2, name.data(), static_cast<int>(name.size()), SQLITE_STATIC);
      sqlite3_bind_int64(head, 3, proposed[till]++);
      sqlite3_bind_blob(head, 4, fingerprint, sizeof fingerprint, SQLITE_STATIC);
      sqlite3_bind_text(head, 5, committedAt, -1, SQLITE_STATIC);
      sqlite3_bind_int(head, 6, kLines);
      sqlite3_bind_int64(head, 7, static_cast<long long>(now) * 1000);
      Step(db, head);
      int p = 0;
      for (int l = 0; l < kLines; ++l) {
        sqlite3_bind_int64(lines, ++p, number);
        sqlite3_bind_int(lines, ++p, l);
        sqlite3_bind_int64(lines, ++p, item[l]);
        sqlite3_bind_text(lines, ++p, "Bench line", -1, SQLITE_STATIC);
        for (double v : {0.0, 1.25, 0.22, 0.0, 0.0, 0.0, 1.47}) sqlite3_bind_double(lines, ++p, v);
        moved[item[l]] -= 1;
      }
      Step(db, lines);
      if (o.journal) {
        LeanEntry e;
        e.seq = seq++;
        e.ref = number;
        e.at = committedAt;
        std::memset(e.body, static_cast<int>(number & 0xff), sizeof e.body);
        std::memset(e.hash, static_cast<int>(e.seq & 0xff), sizeof e.hash);
        std::memset(e.prev, static_cast<int>((e.seq - 1) & 0xff), sizeof e.prev);
        std::memset(e.signature, 7, sizeof e.signature);
        batchEntries.push_back(std::move(e));
        batchTills.push_back(till);
      }
      ++number;
    }
    // The journal's rows go in just before the commit, as the server's flush writes them.
    for (std::size_t first = 0; first < batchEntries.size(); first += kEntriesPerInsert) {
      const int n =
          static_cast<int>(std::min<std::size_t>(kEntriesPerInsert, batchEntries.size() - first));
      sqlite3_stmt* q = entries[n];
      int p = 0;
      for (int k = 0; k < n; ++k) {
        const LeanEntry& e = batchEntries[first + k];
        sqlite3_bind_int64(q, ++p, e.seq);
        sqlite3_bind_text(q, ++p, e.at.data(), static_cast<int>(e.at.size()), SQLITE_STATIC);
        sqlite3_bind_text(q, ++p, "sale", 4, SQLITE_STATIC);
        sqlite3_bind_int64(q, ++p, e.ref);
        sqlite3_bind_blob(q, ++p, e.body, sizeof e.body, SQLITE_STATIC);
        sqlite3_bind_blob(q, ++p, e.prev, sizeof e.prev, SQLITE_STATIC);
        sqlite3_bind_blob(q, ++p, e.hash, sizeof e.hash, SQLITE_STATIC);
        sqlite3_bind_blob(q, ++p, e.signature, sizeof e.signature, SQLITE_STATIC);
      }
      Step(db, q);
    }
    if (o.journal && !batchEntries.empty()) {
      std::sort(batchTills.begin(), batchTills.end());
      batchTills.erase(std::unique(batchTills.begin(), batchTills.end()), batchTills.end());
      batchTills.push_back(-1);  // the shop's own row
      for (int till : batchTills) {
        const std::string scope = till < 0 ? std::string() : tillNames[till];
        totalsBlob[0] = static_cast<unsigned char>(seq);
        sqlite3_bind_text(totals, 1, scope.data(), static_cast<int>(scope.size()),
                          SQLITE_TRANSIENT);
        sqlite3_bind_text(totals, 2, "2027-01-03", -1, SQLITE_STATIC);
        sqlite3_bind_int64(totals, 3, 1);
        sqlite3_bind_int64(totals, 4, seq - 1);
        sqlite3_bind_blob(totals, 5, totalsBlob, sizeof totalsBlob, SQLITE_STATIC);
        Step(db, totals);
      }
    }
    batchEntries.clear();
    batchTills.clear();
    const bool fold = done >= o.sales || Clock::now() - folded >= std::chrono::seconds(5);
    if (fold) {
      for (const auto& [i, delta] : moved) {
        sqlite3_bind_int64(addStock, 1, i);
        sqlite3_bind_int64(addStock, 2, delta);
        Step(db, addStock);
      }
      moved.clear();
      sqlite3_bind_int64(through, 1, number - 1);
      Step(db, through);
    }
    Exec(db, "COMMIT");
    if (fold) folded = Clock::now();
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
  std::printf(
      "lean: %lld sales in %.2f s: %.0f sales/s (batches of %d, reads %s, journal rows %s)\n", done,
      seconds, static_cast<double>(done) / seconds, o.batch, o.reads ? "on" : "off",
      o.journal ? "on" : "off");
  for (sqlite3_stmt* s : {head, lines, attempt, setting, stock, addStock, through, highest, totals})
    sqlite3_finalize(s);
  for (sqlite3_stmt* s : entries) sqlite3_finalize(s);
  sqlite3_close(db);
  return 0;
}
