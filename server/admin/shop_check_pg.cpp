// Read-only consistency queries of a PostgreSQL shop.
#include "admin/shop_check_pg.h"

#include "admin/stock_check.h"
#include "store/pg_db.h"
#include "store/schema.h"

namespace orvo {
namespace {

// One rule of the shop: a query whose first column counts what breaks it.
struct Rule {
  const char* what;     // said when it holds
  const char* problem;  // said, after the count, when it does not
  // Runs without parameters and must bring its answer down to one number in one row, since One()
  // reads just the first column; 0 means the rule holds.
  const char* sql;
};

// Run in this order, which is also the order of the lines in the outcome. Gap rule: numbers 5, 6
// and 8 give 8 - 5 + 1 - 3 = 1 missing, and an empty table gives NULL, which coalesce turns into
// 0. The LEFT JOIN keeps a transaction that has no lines at all, so it is compared with 0 instead
// of dropping out.
constexpr Rule kRules[] = {
    {"transaction numbers without a gap",
     "transaction number(s) missing between the lowest and "
     "the highest",
     "SELECT coalesce(max(number) - min(number) + 1 - count(*), 0) FROM transactions"},
    {"every transaction with all its lines", "transaction(s) whose line count is not their lines",
     "SELECT count(*) FROM transactions t LEFT JOIN (SELECT transaction_number AS n, count(*) AS "
     "c FROM transaction_lines GROUP BY 1) l ON l.n = t.number "
     "WHERE t.line_count <> coalesce(l.c, 0)"},
    {"every line of a stored transaction", "line(s) of no stored transaction",
     "SELECT count(*) FROM transaction_lines l WHERE NOT EXISTS "
     "(SELECT 1 FROM transactions t WHERE t.number = l.transaction_number)"},
    {"every item with its stock", "item(s) without a stock row",
     "SELECT count(*) FROM items i WHERE NOT EXISTS "
     "(SELECT 1 FROM item_stock s WHERE s.number = i.number)"},
    {"no stock of unknown items", "stock row(s) of no item",
     "SELECT count(*) FROM item_stock s WHERE NOT EXISTS "
     "(SELECT 1 FROM items i WHERE i.number = s.number)"},
    {"stock moved for no transaction not yet stored",
     "stock counter(s) ahead of the newest transaction",
     "SELECT count(*) FROM counters WHERE name = 'stock_through' AND value > "
     "(SELECT coalesce(max(number), 0) FROM transactions)"},
    {"every constraint validated", "constraint(s) not validated",
     "SELECT count(*) FROM pg_constraint c JOIN pg_namespace n ON n.oid = c.connamespace "
     "WHERE n.nspname = current_schema() AND NOT c.convalidated"},
    {"every index valid", "index(es) left invalid (a failed CREATE INDEX CONCURRENTLY?)",
     "SELECT count(*) FROM pg_index x JOIN pg_class c ON c.oid = x.indexrelid "
     "JOIN pg_namespace n ON n.oid = c.relnamespace "
     "WHERE n.nspname = current_schema() AND NOT (x.indisvalid AND x.indisready)"},
};

// Looked for before any rule runs: the rules read five of these, and a query on a missing table
// would fail the whole check with an SQL error instead of saying that there is no shop.
constexpr const char* kTables[] = {"settings",     "counters",          "items",    "item_stock",
                                   "transactions", "transaction_lines", "customers"};

// The first column of the one row of constant `sql`.
Result<std::int64_t> One(const PgDb& db, const char* sql) {
  auto s = db.prepareStatement(sql);
  if (!s.ok()) return s.status();
  // A false step() means either a failure or no row; only the statement's status tells them apart.
  if (!(*s)->step()) {
    if (!(*s)->status().ok()) return (*s)->status();
    return Status::IoError(std::string("no answer to ") + sql);
  }
  return (*s)->int64(0);
}

// to_regclass gives NULL for an unknown name instead of raising an error. That matters here
// because PostgreSQL refuses further statements in a transaction once one has failed, and the
// whole check is one transaction.
Result<bool> HasTable(const PgDb& db, const char* table) {
  auto s = db.prepareStatement("SELECT to_regclass(?1) IS NOT NULL");
  if (!s.ok()) return s.status();
  (*s)->bind(1, table);
  // A failed step also leaves this false, so the status is looked at before the answer is
  // returned.
  const bool found = (*s)->step() && (*s)->int64(0) != 0;
  if (!(*s)->status().ok()) return (*s)->status();
  return found;
}

}  // namespace

// Keeps two kinds of bad news apart: a check that cannot be carried out returns an error status,
// while a shop that breaks a rule still gives an outcome, with a line in `problems`, and the
// remaining rules are run as well.
Result<CheckOutcome> CheckPostgresShop(const std::string& target) {
  auto db = PgDb::open(target);
  if (!db.ok()) return db.status();
  // A reference into what `db` owns, so `db` has to stay in scope for as long as queries run.
  const PgDb& pg = **db;
  // One snapshot for every count, and no write even by mistake.
  if (Status s = pg.exec("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY"); !s.ok()) return s;
  CheckOutcome out;
  // Filled in before the early returns below, so that an outcome cut short still carries it.
  out.latestVersion = LatestSchemaVersion();
  auto versioned = HasTable(pg, "schema_version");
  if (!versioned.ok()) return versioned.status();
  if (*versioned) {
    // An empty schema_version table gives 0, which the loop below treats like a missing one.
    auto v = One(pg, "SELECT coalesce(max(version), 0) FROM schema_version");
    if (!v.ok()) return v.status();
    out.schemaVersion = static_cast<int>(*v);
  }
  for (const char* table : kTables) {
    auto has = HasTable(pg, table);
    if (!has.ok()) return has.status();
    // Version 0 is reported on the first pass, whatever that pass's table; otherwise the first
    // missing table is named and the check ends there.
    if (!*has || out.schemaVersion == 0) {
      out.problems.push_back("the database holds no shop (no " +
                             std::string(out.schemaVersion == 0 ? "schema_version" : table) +
                             " table): make one with init");
      return out;
    }
  }
  // The rules are written for schemas up to latestVersion, so none is run on a newer one.
  if (out.schemaVersion > out.latestVersion) {
    out.problems.push_back("schema version " + std::to_string(out.schemaVersion) +
                           " is newer than this orvo-server knows (" +
                           std::to_string(out.latestVersion) + "): check it with the newer one");
    return out;
  }
  // An older schema is no problem: it is noted as passed and the rules still run.
  if (out.schemaVersion < out.latestVersion)
    out.passed.push_back("schema version " + std::to_string(out.schemaVersion) +
                         ": the next server start brings it to " +
                         std::to_string(out.latestVersion));
  for (const Rule& rule : kRules) {
    auto n = One(pg, rule.sql);
    if (!n.ok()) return n.status();
    if (*n == 0) {
      out.passed.push_back(rule.what);
    } else {
      out.problems.push_back(std::to_string(*n) + " " + rule.problem);
    }
  }
  // A shop at version 7, for instance, passes the rules above but is not compared here, as
  // adjustments were kept only from version 8 on.
  if (out.schemaVersion >= kStockAdjustmentsVersion) {
    if (Status s = CheckStockDrift(pg, out); !s.ok()) return s;
  }
  (void)pg.exec("ROLLBACK");  // nothing was written; the connection closes anyway
  out.sound = out.problems.empty();
  return out;
}

// Only builds text and runs nothing. The backup text repeats the target inside single quotes for
// the shell; both texts end with the key files, one to a line.
std::string PostgresBackupAdvice(const std::string& target, bool restore) {
  std::string keys;
  for (const std::string& k : ShopKeyFiles(target)) keys += "\n    " + k;
  const std::string head =
      restore ? "restore puts back a shop file; a PostgreSQL shop is restored with PostgreSQL's "
                "own tool, into a new, empty database:\n  pg_restore --dbname=NEW_DATABASE "
                "shop.dump\nthen the key files below are put back beside the servers "
                "(ORVO_SHOP_FILES), and the servers started on the new database."
              : "backup copies a shop file; a PostgreSQL shop is copied with PostgreSQL's own "
                "tool, which takes one consistent snapshot while the tills go on selling:\n"
                "  pg_dump --format=custom --file=shop.dump '" +
                    target +
                    "'\n(the password comes from ~/.pgpass, never the command line). The key "
                    "files below are not in the database: copy them too, owner-only, and keep "
                    "them with the dump.";
  return head + "\n  key files (from ORVO_SHOP_FILES):" + keys;
}

}  // namespace orvo
