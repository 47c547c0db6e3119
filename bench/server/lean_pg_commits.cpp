// The floor of the server's PostgreSQL commits: plain C++ on libpq and nothing of the
// project. One connection stores batches of 64 twenty-line cash sales as set-based
// statements, the writes the server makes for them, in one transaction a batch:
//   BEGIN and the shop's writer lock (the advisory lock every server's batch takes);
//   the stored attempts under the batch's sales' keys, each with whether it is its till's
//   newest (the replay rule's look), one statement;
//   the stock of the batch's items, one statement;
//   the next number, one statement;
//   the heads and then the lines, each inserted from unnest() of arrays;
//   the stock moved and the stock_through counter set, one statement; COMMIT.
// synchronous_commit is the cluster's (on). Lines' items: 1-20 for every sale (the worst
// case), or a Zipf (s = 0.99) pick from --items items.
//
// Usage: bench_lean_pg_commits --db CONNINFO --seconds S [--zipf --items N] [--tills 64]
// Prints: "lean pg: N sales in S s: R sales/s (batches of 64)".
#include <libpq-fe.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "zipf_items.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kLines = 20;
constexpr int kBatch = 64;

[[noreturn]] void Fail(PGconn* c, const char* what) {
  std::fprintf(stderr, "lean pg: %s: %s\n", what, PQerrorMessage(c));
  std::exit(1);
}

// Runs `sql` with text parameters; the result when it returned rows.
PGresult* Run(PGconn* c, const char* sql, const std::vector<std::string>& params = {}) {
  std::vector<const char*> values;
  for (const std::string& p : params) values.push_back(p.c_str());
  PGresult* r = PQexecParams(c, sql, static_cast<int>(values.size()), nullptr, values.data(),
                             nullptr, nullptr, 0);
  const ExecStatusType s = PQresultStatus(r);
  if (s != PGRES_COMMAND_OK && s != PGRES_TUPLES_OK) Fail(c, sql);
  return r;
}
void Exec(PGconn* c, const char* sql, const std::vector<std::string>& params = {}) {
  PQclear(Run(c, sql, params));
}

// PostgreSQL's text form of an array of numbers or of plain words.
template <typename T>
std::string Array(const std::vector<T>& v) {
  std::string out = "{";
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (i) out += ',';
    if constexpr (std::is_same_v<T, std::string>)
      out += v[i];
    else
      out += std::to_string(v[i]);
  }
  return out + "}";
}

const char* const kHeads =
    "INSERT INTO transactions(number, kind, computer, proposed_number, fingerprint, "
    "committed_at, customer, customer_name, clerk, line_count, total_nontaxable, total_taxable, "
    "subtotal, total_tax1, total_tax2, total_cost, grand_total, total_discount, paid_cash, "
    "paid_eft, paid_eft_other, paid_cheque, balance_before, balance_after, payment_type, "
    "till_time, till_date, note, repayment_form, items_faulty, till, enrolled, stored_ms, "
    "peer_address, inconsistent) "
    "SELECT u.number, 'sale', u.till, u.proposed, decode(u.fingerprint, 'hex'), $5, 0, '', 1, "
    "20, 0, 25.0, 25.0, 4.4, 0, 0, 29.4, 0, 29.4, 0, 0, 0, 0, 0, 'Cash', '12:00', '', '', 0, 0, "
    "u.till, 0, $6, '127.0.0.1:50000', 0 FROM unnest($1::bigint[], $2::text[], $3::bigint[], "
    "$4::text[]) "
    "AS u(number, till, proposed, fingerprint)";

const char* const kLinesSql =
    "INSERT INTO transaction_lines(transaction_number, line, item, description, nontaxable, "
    "taxable, tax1, tax2, cost, discount, total) "
    "SELECT u.number, u.line, u.item, 'Bench line', 0, 1.25, 0.22, 0, 0, 0, 1.47 "
    "FROM unnest($1::bigint[], $2::bigint[], $3::bigint[]) AS u(number, line, item)";

const char* const kStock =
    "WITH moved AS (UPDATE item_stock SET stock = item_stock.stock + m.delta "
    "FROM unnest($1::bigint[], $2::bigint[]) AS m(number, delta) "
    "WHERE item_stock.number = m.number) "
    "INSERT INTO counters(name, value) VALUES('stock_through', $3) "
    "ON CONFLICT(name) DO UPDATE SET value = excluded.value";

}  // namespace

int main(int argc, char** argv) {
  std::string conninfo;
  double seconds = 0;
  bool zipf = false;
  long long items = kLines;
  int tills = 64;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool more = i + 1 < argc;
    if (a == "--db" && more)
      conninfo = argv[++i];
    else if (a == "--seconds" && more)
      seconds = std::atof(argv[++i]);
    else if (a == "--items" && more)
      items = std::max(1LL, std::atoll(argv[++i]));
    else if (a == "--tills" && more)
      tills = std::max(1, std::atoi(argv[++i]));
    else if (a == "--zipf")
      zipf = true;
    else {
      std::fprintf(stderr, "lean pg: unknown argument %s\n", a.c_str());
      return 2;
    }
  }
  if (conninfo.empty() || seconds <= 0) {
    std::fprintf(stderr,
                 "usage: bench_lean_pg_commits --db CONNINFO --seconds S [--zipf --items N] "
                 "[--tills T]\n");
    return 2;
  }
  PGconn* c = PQconnectdb(conninfo.c_str());
  if (PQstatus(c) != CONNECTION_OK) Fail(c, "connect");
  const orvo::ZipfItems pick(items);
  std::mt19937_64 rng(77);
  std::vector<std::string> tillNames(tills);
  for (int t = 0; t < tills; ++t) tillNames[t] = "LEAN" + std::to_string(t);
  std::vector<long long> proposed(tills, 1);

  const auto t0 = Clock::now();
  long long done = 0;
  std::vector<long long> numbers, lineNumbers, lineNo, lineItems, proposals;
  std::vector<std::string> tillsOf, fingerprints;
  while (Clock::now() - t0 < std::chrono::duration<double>(seconds)) {
    numbers.clear(), lineNumbers.clear(), lineNo.clear(), lineItems.clear();
    proposals.clear(), tillsOf.clear(), fingerprints.clear();
    std::map<long long, long long> moved;
    for (int k = 0; k < kBatch; ++k) {
      const int till = static_cast<int>((done + k) % tills);
      tillsOf.push_back(tillNames[till]);
      proposals.push_back(proposed[till]++);
      char hex[65];
      for (int b = 0; b < 32; ++b)
        std::snprintf(hex + 2 * b, 3, "%02x", static_cast<unsigned>(rng() & 0xFF));
      fingerprints.emplace_back(hex);
      for (int l = 0; l < kLines; ++l) {
        const long long item = zipf ? pick.pick(rng) : l + 1;
        lineNo.push_back(l);
        lineItems.push_back(item);
        moved[item] -= 1;
      }
    }
    std::vector<long long> stockItems, deltas;
    for (const auto& [item, delta] : moved) stockItems.push_back(item), deltas.push_back(delta);

    Exec(c, "BEGIN");
    Exec(c, "SELECT pg_advisory_xact_lock(7340031)");
    Exec(c,
         "SELECT k.till, t.number, t.kind, t.proposed_number, t.fingerprint, t.stored_ms, "
         "t.number = (SELECT max(number) FROM transactions WHERE till = k.till AND enrolled = 0) "
         "FROM unnest($1::text[], $2::bigint[], $3::text[]) AS k(till, proposed, fingerprint) "
         "JOIN till_attempts a ON a.till = k.till AND a.enrolled = 0 AND a.kind = 'sale' AND "
         "a.proposed_number = k.proposed AND a.fingerprint = decode(k.fingerprint, 'hex') "
         "JOIN transactions t ON t.number = a.number",
         {Array(tillsOf), Array(proposals), Array(fingerprints)});
    PGresult* stock =
        Run(c, "SELECT number, stock FROM item_stock WHERE number = ANY($1::bigint[])",
            {Array(stockItems)});
    if (PQntuples(stock) != static_cast<int>(stockItems.size())) Fail(c, "an item is missing");
    PQclear(stock);
    PGresult* next = Run(c, "SELECT coalesce(max(number), 0) + 1 FROM transactions");
    const long long first = std::atoll(PQgetvalue(next, 0, 0));
    PQclear(next);
    for (int k = 0; k < kBatch; ++k) {
      numbers.push_back(first + k);
      for (int l = 0; l < kLines; ++l) lineNumbers.push_back(first + k);
    }
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char at[32];
    std::strftime(at, sizeof at, "%Y-%m-%dT%H:%M:%SZ", &tm);
    Exec(c, kHeads,
         {Array(numbers), Array(tillsOf), Array(proposals), Array(fingerprints), at,
          std::to_string(static_cast<long long>(now) * 1000)});
    Exec(c, kLinesSql, {Array(lineNumbers), Array(lineNo), Array(lineItems)});
    Exec(c, kStock, {Array(stockItems), Array(deltas), std::to_string(first + kBatch - 1)});
    Exec(c, "COMMIT");
    done += kBatch;
  }
  const double secs = std::chrono::duration<double>(Clock::now() - t0).count();
  std::printf("lean pg: %lld sales in %.2f s: %.0f sales/s (batches of %d)\n", done, secs,
              static_cast<double>(done) / secs, kBatch);
  PQfinish(c);
  return 0;
}
