// Table by table, row by row, inside one transaction of the target.
#include "admin/shop_migrate.h"

#include "admin/shop_backup.h"
#include "journal/journal.h"
#include "shop/card_numbers.h"
#include "shop/pin_vault.h"
#include "store/connection.h"
#include "store/pg_db.h"
#include "store/schema.h"

namespace orvo {
namespace {

// Every table of the shop, parents before the rows that refer to them.
constexpr const char* kTables[] = {
    "settings",      "counters",          "operators",         "items",          "item_stock",
    "customers",     "transactions",      "transaction_lines", "tills",          "web_users",
    "web_changes",   "stock_adjustments", "journal",           "journal_totals", "journal_checks",
    "retired_items", "account_payments", "offline_sales", "till_waiting"};
// Tables that tell a used shop from a new one (a new one has counters of its migrations).
constexpr const char* kShopData[] = {"settings",  "operators",    "items",
                                     "customers", "transactions", "tills"};

bool PlainName(const std::string& name) {
  if (name.empty()) return false;
  for (char ch : name) {
    if (!((ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '_')) return false;
  }
  return true;
}

Result<std::int64_t> Count(const Database& db, const std::string& table) {
  auto s = db.prepareStatement("SELECT count(*) FROM " + table);
  if (!s.ok()) return s.status();
  if (!(*s)->step()) {
    return (*s)->status().ok() ? Status::IoError("cannot count " + table) : (*s)->status();
  }
  return (*s)->int64(0);
}

Result<std::int64_t> CopyTable(const SqliteDb& from, const Database& to, const std::string& table) {
  // Table names are this program's constants; column names come from the source's own
  // schema and are checked to be plain names before they go into the target's SQL.
  auto read = from.prepare("SELECT * FROM " + table);
  if (!read.ok()) return read.status();
  std::unique_ptr<Statement> insert;
  std::int64_t rows = 0;
  while (read->step()) {
    const int n = read->columnCount();
    if (!insert) {
      std::string sql = "INSERT INTO " + table + "(";
      std::string values;
      for (int i = 0; i < n; ++i) {
        const std::string name = read->columnName(i);
        if (!PlainName(name)) return Status::Corrupt(table + " has a column named " + name);
        // Quoted: some of the shop's column names (web_changes.user) are PostgreSQL keywords.
        sql += (i ? ", \"" : "\"") + name + "\"";
        values += (i ? ", ?" : "?") + std::to_string(i + 1);
      }
      sql += ") VALUES(" + values + ")";
      auto prepared = to.prepareStatement(sql);
      if (!prepared.ok()) return prepared.status();
      insert = std::move(prepared).value();
    }
    for (int i = 0; i < n; ++i) {
      switch (read->columnType(i)) {
        case SQLITE_INTEGER:
          insert->bind(i + 1, read->int64(i));
          break;
        case SQLITE_FLOAT:
          insert->bind(i + 1, read->real(i));
          break;
        case SQLITE_BLOB: {
          const std::vector<std::uint8_t> b = read->blob(i);
          insert->bindBlob(i + 1, b.data(), b.size());
          break;
        }
        case SQLITE_NULL:
          insert->bindNull(i + 1);
          break;
        default:
          insert->bind(i + 1, read->text(i));
          break;
      }
    }
    if (Status s = insert->run(); !s.ok()) return Status::IoError(table + ": " + s.message());
    ++rows;
  }
  if (!read->status().ok()) return read->status();
  return rows;
}

}  // namespace

Result<std::vector<MigratedTable>> MigrateShop(const std::string& from, const std::string& to) {
  if (IsPostgresTarget(from)) return Status::Invalid("--from names a shop file");
  if (!IsPostgresTarget(to)) return Status::Invalid("--to names a postgresql:// database");
  auto exists = ShopExists(from);
  if (!exists.ok()) return exists.status();
  if (!*exists) return Status::NotFound("no shop database " + from);
  // Looked at read-only first: a file that is not a shop is left exactly as it was.
  if (Status s = CheckShopFile(from); !s.ok()) return s;
  auto source = Connection::open(from, SqliteDb::Mode::kReadWrite);
  if (!source.ok()) return source.status();
  // Card numbers an earlier server kept in clear are sealed first, as the server would.
  auto vault = PinVault::open(PinVault::keyPathFor(from), false);
  if (!vault.ok()) return vault.status();
  if (Status s = SealStoredCardNumbers(*source, *vault); !s.ok()) return s;
  // The target's tables are made inside the copy's own transaction: a migrate that fails
  // anywhere leaves the target as it found it.
  auto opened = PgDb::open(to);
  if (!opened.ok()) return opened.status();
  Result<Connection> target = Connection(std::unique_ptr<Database>(std::move(opened).value()));
  const SqliteDb& src = *source->sqlite();
  const Database& dst = target->db();

  // The source stays still while it is read: its own write lock, held to the end.
  Transaction reading(source->db());
  if (Status s = reading.begin(); !s.ok()) return s;
  // The journal goes along with the shop: a shop from before the journal gets its key and
  // genesis entry first, and the move is the target's first new entry.
  auto entries = journal::EntryCount(*source);
  if (!entries.ok()) return entries.status();
  auto journal = journal::Journal::open(from, *entries == 0);
  if (!journal.ok()) return journal.status();
  if (Status s = (*journal)->ensureGenesis(*source); !s.ok()) return s;
  Transaction writing(dst);
  if (Status s = writing.begin(); !s.ok()) return s;
  if (Status s = MigrateSchemaInTransaction(dst); !s.ok())
    return Status::IoError(to + ": cannot make the shop's tables (" + s.message() +
                           "); nothing was changed");
  for (const char* table : kShopData) {
    auto n = Count(dst, table);
    if (!n.ok()) return n.status();
    if (*n != 0)
      return Status::Invalid(to + " holds a shop already (" + table + "); nothing was changed");
  }
  // The counters of the target's own migrations give way to the shop's.
  if (Status s = dst.exec("DELETE FROM counters"); !s.ok()) return s;
  std::vector<MigratedTable> done;
  for (const char* table : kTables) {
    auto rows = CopyTable(src, dst, table);
    if (!rows.ok()) return Status::IoError(rows.status().message() + "; nothing was changed");
    done.push_back({table, *rows});
  }
  // The copied adjustments and back-office changes keep their ids: new ones are numbered
  // after them.
  for (const char* sql :
       {"SELECT setval(pg_get_serial_sequence('stock_adjustments', 'id'), coalesce(max(id), 0) + "
        "1, false) FROM stock_adjustments",
        "SELECT setval(pg_get_serial_sequence('web_changes', 'id'), coalesce(max(id), 0) + 1, "
        "false) FROM web_changes",
        "SELECT setval(pg_get_serial_sequence('account_payments', 'id'), coalesce(max(id), 0) + "
        "1, false) FROM account_payments"}) {
    if (Status s = dst.exec(sql); !s.ok()) return s;
  }
  for (const MigratedTable& t : done) {
    auto theirs = Count(dst, t.name);
    auto ours = Count(src, t.name);
    if (!theirs.ok()) return theirs.status();
    if (!ours.ok()) return ours.status();
    if (*theirs != t.rows || *ours != t.rows) {
      return Status::Corrupt(t.name + ": " + std::to_string(*ours) + " rows in " + from + ", " +
                             std::to_string(*theirs) + " copied; nothing was changed");
    }
  }
  if (Status s =
          (*journal)->appendNote(*target, journal::kMigrate, "admin", "migrated from " + from);
      !s.ok())
    return s;
  if (Status s = writing.commit(); !s.ok()) return s;
  if (Status s = reading.commit(); !s.ok()) return s;
  return done;
}

}  // namespace orvo
