/*
 * Keeps the till's copy of the server's items and operator logon in an SQLite file and answers
 * item lookups from it. Pages from the server are stored in one transaction each, together with
 * the position reached, so items and position cannot drift apart. Each item is kept as a squeezed
 * image of its record, beside upper-cased search keys and its category, and a lookup picks a row
 * by those columns and unpacks the image. Public methods take the mutex themselves, while setState
 * and putItems rely on the caller holding it with a transaction open. Open must succeed before
 * anything else, since it also adds the columns the statements need.
 */
#include "offline/local_catalogue.h"

#include <sqlite3.h>

#include <cstring>
#include <string>
#include <vector>

#include "offline/zero_runs.h"
#include "platform/base/cp1252.h"
#include "serverlink/customer_record.h"
#include "serverlink/number_key.h"
#include "serverlink/operations.h"

namespace orvo {
namespace {

// The whole text runs at every opening, so each statement must do nothing when its object is
// already there. catalogue_state holds one row per named number, and the triggers change the items
// row only if it exists.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS catalogue_items(
  number INTEGER PRIMARY KEY,
  code BLOB NOT NULL,
  record BLOB NOT NULL
);
CREATE INDEX IF NOT EXISTS catalogue_items_by_code ON catalogue_items(code);
CREATE TABLE IF NOT EXISTS catalogue_state(
  name TEXT PRIMARY KEY,
  value INTEGER NOT NULL
) WITHOUT ROWID;
-- The count of items kept as they come and go: counting a large table after every page would
-- make the first copy quadratic.
CREATE TRIGGER IF NOT EXISTS catalogue_items_added AFTER INSERT ON catalogue_items BEGIN
  UPDATE catalogue_state SET value = value + 1 WHERE name = 'items';
END;
CREATE TRIGGER IF NOT EXISTS catalogue_items_removed AFTER DELETE ON catalogue_items BEGIN
  UPDATE catalogue_state SET value = value - 1 WHERE name = 'items';
END;
-- (description_fold, sku_fold, category and their indexes are added by addSearchColumns and
-- addCategoryColumn.)
CREATE TABLE IF NOT EXISTS catalogue_logon(
  id INTEGER PRIMARY KEY CHECK (id = 1),
  record BLOB NOT NULL
);
)sql";

// This program's mark in the database header, so that another file is never taken for it.
constexpr int kApplicationId = 0x4F52564F;  // "ORVO"

// The message is the connection's latest error, so this has to be called before anything else uses
// db.
Status Failed(sqlite3* db, const std::string& what) {
  return Status::IoError("local catalogue: " + what + ": " + sqlite3_errmsg(db));
}

// One prepared statement, finalized when it goes out of scope.
class Stmt {
 public:
  Stmt(sqlite3* db, const char* sql) : db_(db) {
    // A failed prepare leaves s_ null: ok() then reports it, and finalizing null does nothing.
    // Callers check ok() before they bind or step.
    if (sqlite3_prepare_v2(db, sql, -1, &s_, nullptr) != SQLITE_OK) s_ = nullptr;
  }
  ~Stmt() { sqlite3_finalize(s_); }
  Stmt(const Stmt&) = delete;
  Stmt& operator=(const Stmt&) = delete;
  bool ok() const { return s_ != nullptr; }
  sqlite3_stmt* get() const { return s_; }
  Stmt& bind(int i, std::int64_t v) {
    sqlite3_bind_int64(s_, i, v);
    return *this;
  }
  // SQLITE_TRANSIENT makes SQLite take its own copy, so the caller's buffer may go away before
  // step(). Parameters count from 1.
  Stmt& bindBlob(int i, const void* p, std::size_t n) {
    // A zero-length blob must still be a blob, not NULL.
    sqlite3_bind_blob64(s_, i, n ? p : "", n, SQLITE_TRANSIENT);
    return *this;
  }
  int step() { return sqlite3_step(s_); }
  // Makes the statement ready for the next row. A reset alone would keep the old bindings, so they
  // are cleared too.
  void reset() {
    sqlite3_reset(s_);
    sqlite3_clear_bindings(s_);
  }

 private:
  sqlite3* db_;
  sqlite3_stmt* s_ = nullptr;
};

// Stops at the first NUL or at the field's end, so a field filled to its last byte needs no
// terminator. Stored keys and typed texts go through the same upper-casing, or they would not
// compare equal.
std::string CodeKey(const char* field, std::size_t size) {
  return UpperCaseCp1252(std::string_view(field, strnlen(field, size)));
}

// The four SKUs folded, each followed by a NUL: an equal SKU is found as "\0TEXT\0" in
// "\0" + this, a fragment by itself.
std::string SkuKey(const ItemRecord& item) {
  std::string key;
  // SKUs "ab", "", "c" and "" give AB\0\0C\0\0. The NULs also keep a typed fragment from matching
  // across two neighbouring SKUs.
  for (const auto& sku : item.sku) key += CodeKey(sku, sizeof sku) + '\0';
  return key;
}

std::string DescriptionKey(const ItemRecord& item) {
  return CodeKey(item.description, sizeof item.description);
}

// The first text above every text that begins with `fold`; empty when there is none.
std::string PrefixEnd(std::string fold) {
  while (!fold.empty() && static_cast<unsigned char>(fold.back()) == 0xFF) fold.pop_back();
  // "AB" gives "AC", and "A" followed by 0xFF gives "B", because a trailing 0xFF cannot be raised
  // and is dropped first. A text of nothing but 0xFF ends up empty, meaning no upper limit.
  if (!fold.empty()) fold.back() = static_cast<char>(static_cast<unsigned char>(fold.back()) + 1);
  return fold;
}

// Commits on success; rolls back when left without commit().
class Transaction {
 public:
  explicit Transaction(sqlite3* db) : db_(db) {
    // IMMEDIATE takes the write lock now, so a competing writer shows up here and not at the first
    // write halfway through.
    began_ = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
  }
  ~Transaction() {
    if (began_ && !done_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  bool began() const { return began_; }
  Status commit() {
    // done_ is set only after COMMIT succeeds, so a failed commit is still rolled back by the
    // destructor.
    if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
      return Failed(db_, "commit");
    }
    done_ = true;
    return Status::Ok();
  }

 private:
  sqlite3* db_;
  bool began_ = false, done_ = false;
};

// The item of the statement's first row (its first column the squeezed record), if any.
Result<std::optional<ItemRecord>> ReadItemRow(sqlite3* db, Stmt& s) {
  // No row is an ordinary answer and gives an empty optional; only a failed step or a record that
  // does not unpack gives an error status. Callers tell "not found" from "failed" by this.
  const int rc = s.step();
  if (rc == SQLITE_DONE) return std::optional<ItemRecord>();
  if (rc != SQLITE_ROW) return Failed(db, "lookup");
  ItemRecord item{};
  const auto* p = static_cast<const std::uint8_t*>(sqlite3_column_blob(s.get(), 0));
  const std::size_t n = static_cast<std::size_t>(sqlite3_column_bytes(s.get(), 0));
  if (!UnsqueezeZeros(std::span<const std::uint8_t>(p, n), ImageOf(item))) {
    return Status::Corrupt("local catalogue: a damaged item record");
  }
  return std::optional<ItemRecord>(item);
}

}  // namespace

Result<std::unique_ptr<LocalCatalogue>> LocalCatalogue::Open(const std::filesystem::path& file) {
  sqlite3* db = nullptr;
  // NOMUTEX turns off SQLite's own locking of the connection, so calls from the window and updater
  // threads must be kept apart by mu_.
  const int rc =
      sqlite3_open_v2(file.string().c_str(), &db,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  // SQLite can hand out a connection even when opening fails, and it must still be closed. Giving
  // it to the object first takes care of that on each return below.
  std::unique_ptr<LocalCatalogue> c(new LocalCatalogue(db));
  if (rc != SQLITE_OK) return Failed(db, "cannot open " + file.string());
  // Waits up to 5000 ms for a lock held by another connection before a call fails as busy.
  sqlite3_busy_timeout(db, 5000);
  {
    Stmt id(db, "PRAGMA application_id");
    if (!id.ok() || id.step() != SQLITE_ROW) return Failed(db, "not a database");
    const int mark = sqlite3_column_int(id.get(), 0);
    Stmt tables(db, "SELECT count(*) FROM sqlite_schema");
    if (!tables.ok() || tables.step() != SQLITE_ROW) return Failed(db, "not a database");
    // A new file has mark 0 and no tables and is accepted. A file with tables but another mark
    // belongs to something else and is refused before anything is written to it.
    if (mark != kApplicationId && sqlite3_column_int(tables.get(), 0) != 0) {
      return Status::Corrupt(file.string() + " is not a local catalogue of this till");
    }
  }
  // The copy can always be made again from the server: a power cut may lose the last pages
  // stored, never the database's consistency.
  for (const char* sql : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=NORMAL",
                          "PRAGMA application_id=1330796111", kSchema}) {
    // The order matters: the mark is written before the tables, so a file left with only some of
    // them is still recognised at the next opening.
    if (Status s = c->exec(sql); !s.ok()) return s;
  }
  static_assert(kApplicationId == 1330796111);
  // A brand new table takes this path too, as the schema leaves these columns out. Both steps must
  // be done before items are stored or searched.
  if (Status s = c->addSearchColumns(); !s.ok()) return s;
  if (Status s = c->addCategoryColumn(); !s.ok()) return s;
  return c;
}

// sqlite3_close refuses while a statement is still open, so no Stmt may outlive the method that
// made it.
LocalCatalogue::~LocalCatalogue() { sqlite3_close(db_); }

Status LocalCatalogue::exec(const char* sql) const {
  char* err = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &err) != SQLITE_OK) {
    // The text belongs to SQLite, so it is copied before it is freed.
    std::string msg = err ? err : "failed";
    sqlite3_free(err);
    return Status::IoError("local catalogue: " + msg);
  }
  return Status::Ok();
}

// A catalogue made before the searches by description and SKU gets their columns, filled
// from the records it holds.
Status LocalCatalogue::addSearchColumns() {
  {
    // One column is enough to tell, because both are added and filled in a single transaction:
    // either all of it is there or none.
    Stmt has(db_, "SELECT 1 FROM pragma_table_info('catalogue_items') WHERE name = 'sku_fold'");
    if (!has.ok()) return Failed(db_, "schema");
    if (has.step() == SQLITE_ROW) return Status::Ok();
  }
  // Declared before the statements below, so on an early return they are finalized first and the
  // rollback comes last.
  Transaction tx(db_);
  if (!tx.began()) return Failed(db_, "begin");
  // SQLite accepts a new NOT NULL column only with a default that is not NULL, hence the empty
  // blob until the loop fills in the real keys.
  if (Status s = exec("ALTER TABLE catalogue_items ADD COLUMN description_fold BLOB NOT NULL "
                      "DEFAULT x'';"
                      "ALTER TABLE catalogue_items ADD COLUMN sku_fold BLOB NOT NULL DEFAULT x'';"
                      "CREATE INDEX catalogue_items_by_description "
                      "ON catalogue_items(description_fold, number)");
      !s.ok())
    return s;
  Stmt all(db_, "SELECT number, record FROM catalogue_items");
  Stmt put(db_,
           "UPDATE catalogue_items SET description_fold = ?2, sku_fold = ?3 WHERE number = ?1");
  if (!all.ok() || !put.ok()) return Failed(db_, "schema");
  int rc;
  while ((rc = all.step()) == SQLITE_ROW) {
    ItemRecord item{};
    const auto* p = static_cast<const std::uint8_t*>(sqlite3_column_blob(all.get(), 1));
    const std::size_t n = static_cast<std::size_t>(sqlite3_column_bytes(all.get(), 1));
    if (!UnsqueezeZeros(std::span<const std::uint8_t>(p, n), ImageOf(item)))
      return Status::Corrupt("local catalogue: a damaged item record");
    // The same key functions as in putItems, so rows filled here and rows stored later are found
    // alike.
    const std::string d = DescriptionKey(item), k = SkuKey(item);
    put.bind(1, sqlite3_column_int64(all.get(), 0))
        .bindBlob(2, d.data(), d.size())
        .bindBlob(3, k.data(), k.size());
    if (put.step() != SQLITE_DONE) return Failed(db_, "schema");
    put.reset();
  }
  // The loop also ends when a read fails. Without this check a partly filled column would be
  // committed and, being present, never filled again.
  if (rc != SQLITE_DONE) return Failed(db_, "schema");
  return tx.commit();
}

// A catalogue made before the button pages were answered from it gets the items' category,
// filled from the records it holds.
Status LocalCatalogue::addCategoryColumn() {
  {
    // Works as addSearchColumns does: the column's presence means the filling was committed.
    Stmt has(db_, "SELECT 1 FROM pragma_table_info('catalogue_items') WHERE name = 'category'");
    if (!has.ok()) return Failed(db_, "schema");
    if (has.step() == SQLITE_ROW) return Status::Ok();
  }
  Transaction tx(db_);
  if (!tx.began()) return Failed(db_, "begin");
  // -1 lies outside the categories the button pages accept, and stands only until the loop below
  // sets each row from its record.
  if (Status s = exec("ALTER TABLE catalogue_items ADD COLUMN category INTEGER NOT NULL "
                      "DEFAULT -1;"
                      "CREATE INDEX catalogue_items_by_category "
                      "ON catalogue_items(category, number)");
      !s.ok())
    return s;
  Stmt all(db_, "SELECT number, record FROM catalogue_items");
  Stmt put(db_, "UPDATE catalogue_items SET category = ?2 WHERE number = ?1");
  if (!all.ok() || !put.ok()) return Failed(db_, "schema");
  int rc;
  while ((rc = all.step()) == SQLITE_ROW) {
    ItemRecord item{};
    const auto* p = static_cast<const std::uint8_t*>(sqlite3_column_blob(all.get(), 1));
    const std::size_t n = static_cast<std::size_t>(sqlite3_column_bytes(all.get(), 1));
    if (!UnsqueezeZeros(std::span<const std::uint8_t>(p, n), ImageOf(item)))
      return Status::Corrupt("local catalogue: a damaged item record");
    put.bind(1, sqlite3_column_int64(all.get(), 0)).bind(2, item.displayCategory);
    if (put.step() != SQLITE_DONE) return Failed(db_, "schema");
    put.reset();
  }
  if (rc != SQLITE_DONE) return Failed(db_, "schema");
  return tx.commit();
}

Result<CatalogueState> LocalCatalogue::state() const {
  std::lock_guard lock(mu_);
  CatalogueState st;
  Stmt s(db_, "SELECT name, value FROM catalogue_state");
  if (!s.ok()) return Failed(db_, "state");
  int rc;
  // A name with no row leaves its field at the default, so an empty table reads as a copy not yet
  // begun. Unknown names are passed over.
  while ((rc = s.step()) == SQLITE_ROW) {
    const std::string name = reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0));
    const std::int64_t v = sqlite3_column_int64(s.get(), 1);
    if (name == "complete") st.complete = v != 0;
    if (name == "after") st.after = v;
    if (name == "latest") st.latest = v;
    if (name == "items") st.items = v;
  }
  if (rc != SQLITE_DONE) return Failed(db_, "state");
  return st;
}

// Takes no lock, as the store methods call it while holding mu_. The row is made on first use and
// overwritten after that.
Status LocalCatalogue::setState(const char* name, std::int64_t value) {
  Stmt s(db_,
         "INSERT INTO catalogue_state(name, value) VALUES(?1, ?2) "
         "ON CONFLICT(name) DO UPDATE SET value = excluded.value");
  if (!s.ok()) return Failed(db_, "state");
  // SQLITE_STATIC means the name is not copied: it must live until the statement is finalized,
  // which the literals passed here do.
  sqlite3_bind_text(s.get(), 1, name, -1, SQLITE_STATIC);
  s.bind(2, value);
  if (s.step() != SQLITE_DONE) return Failed(db_, "state");
  return Status::Ok();
}

Status LocalCatalogue::putItems(const CataloguePage& page) {
  // An upsert, not a replace: a replaced row would not pass through the delete trigger.
  Stmt put(db_,
           "INSERT INTO catalogue_items(number, code, record, description_fold, sku_fold, "
           "category) VALUES(?1, ?2, ?3, ?4, ?5, ?6) ON CONFLICT(number) DO UPDATE SET "
           "code = excluded.code, record = excluded.record, "
           "description_fold = excluded.description_fold, sku_fold = excluded.sku_fold, "
           "category = excluded.category");
  Stmt drop(db_, "DELETE FROM catalogue_items WHERE number = ?1");
  if (!put.ok() || !drop.ok()) return Failed(db_, "store");
  // Clamps the count to the page's array, so a negative or too large count cannot read outside it.
  const int n = page.count < 0 ? 0 : std::min(page.count, CataloguePage::kItems);
  for (int i = 0; i < n; ++i) {
    const ItemRecord& item = page.items[i];
    const std::int64_t number = item.number;
    if (number <= 0) continue;  // a record no lookup could ask for
    if (page.gone[i]) {
      // Deleting a number that is not stored still ends in SQLITE_DONE and fires no trigger, so
      // storing the same page twice leaves the count right.
      drop.bind(1, number);
      if (drop.step() != SQLITE_DONE) return Failed(db_, "store");
      drop.reset();
      continue;
    }
    const std::string code = CodeKey(item.orderCode, sizeof item.orderCode);
    const std::vector<std::uint8_t> packed = SqueezeZeros(ImageOf(item));
    const std::string description = DescriptionKey(item), skus = SkuKey(item);
    put.bind(1, number)
        .bindBlob(2, code.data(), code.size())
        .bindBlob(3, packed.data(), packed.size())
        .bindBlob(4, description.data(), description.size())
        .bindBlob(5, skus.data(), skus.size())
        .bind(6, item.displayCategory);
    // For a number already stored this runs as an update, which fires neither trigger, so the
    // items count changes only for new rows.
    if (put.step() != SQLITE_DONE) return Failed(db_, "store");
    put.reset();
  }
  return Status::Ok();
}

// Items, position and completion flag go in together. After a failure the old position stands and
// the same page can be asked for again.
Status LocalCatalogue::storeFullPage(const CataloguePage& page) {
  std::lock_guard lock(mu_);
  Transaction tx(db_);
  if (!tx.began()) return Failed(db_, "begin");
  if (page.after == 0) {
    // A copy begun again from the start replaces whatever an earlier one left.
    if (Status s = exec("DELETE FROM catalogue_state; DELETE FROM catalogue_items"); !s.ok()) {
      return s;
    }
    // putItems needs this row, because the insert trigger only updates it. The state is deleted
    // before the items, so the delete trigger finds no row to lower, and the count starts cleanly
    // from 0.
    if (Status s = setState("items", 0); !s.ok()) return s;
    // Only the first page's latest is kept. Changes made on the server while later pages are
    // copied are therefore still asked for once the copy is complete.
    if (Status s = setState("latest", page.latest); !s.ok()) return s;
  }
  if (Status s = putItems(page); !s.ok()) return s;
  // The position becomes the highest number on the page and never falls below the one asked for.
  // Removed and skipped records count too: after 100, a page whose highest number is 150 gives
  // 150.
  std::int64_t after = page.after;
  for (int i = 0; i < page.count && i < CataloguePage::kItems; ++i) {
    const std::int64_t number = page.items[i].number;  // packed: by value
    after = std::max(after, number);
  }
  if (Status s = setState("after", after); !s.ok()) return s;
  if (Status s = setState("complete", page.more ? 0 : 1); !s.ok()) return s;
  return tx.commit();
}

Status LocalCatalogue::storeChanges(const CataloguePage& page) {
  std::lock_guard lock(mu_);
  Transaction tx(db_);
  if (!tx.began()) return Failed(db_, "begin");
  if (Status s = putItems(page); !s.ok()) return s;
  // Moved in the same transaction as the items. If it were stored first and the items then failed,
  // those changes would not be asked for again.
  if (Status s = setState("latest", page.latest); !s.ok()) return s;
  return tx.commit();
}

Result<std::optional<ItemRecord>> LocalCatalogue::oneItem(const char* sql, std::int64_t number,
                                                          std::string_view text) const {
  std::lock_guard lock(mu_);
  Stmt s(db_, sql);
  if (!s.ok()) return Failed(db_, "lookup");
  // The statement has one parameter, and an empty text means it is the number. A text is bound as
  // a blob because the key columns hold blobs, and SQLite does not treat text and blob as equal.
  if (text.empty()) {
    s.bind(1, number);
  } else {
    s.bindBlob(1, text.data(), text.size());
  }
  return ReadItemRow(db_, s);
}

// Gives up to count items in ascending number order, from `from` on, or just below it when
// `before` is set. For that, the inner query takes the nearest numbers downwards and the outer one
// turns them round: with items 1 to 20, from 9 and count 8, it reads 8 down to 1 and returns 1 to
// 8.
Result<std::vector<ItemRecord>> LocalCatalogue::itemsOf(int category, std::int64_t from, int count,
                                                        bool before) const {
  // Category 18 is the whole shop.
  static constexpr const char* kSql[2][2] = {
      {"SELECT record FROM catalogue_items WHERE category = ?1 AND number >= ?2 "
       "ORDER BY number LIMIT ?3",
       "SELECT record FROM (SELECT record, number FROM catalogue_items WHERE category = ?1 "
       "AND number < ?2 ORDER BY number DESC LIMIT ?3) ORDER BY number"},
      {"SELECT record FROM catalogue_items WHERE number >= ?2 ORDER BY number LIMIT ?3",
       "SELECT record FROM (SELECT record, number FROM catalogue_items WHERE number < ?2 "
       "ORDER BY number DESC LIMIT ?3) ORDER BY number"}};
  std::lock_guard lock(mu_);
  Stmt s(db_, kSql[category == 18 ? 1 : 0][before ? 1 : 0]);
  if (!s.ok()) return Failed(db_, "lookup");
  // The whole-shop statements do not use ?1. As the parameters are numbered, 2 and 3 keep their
  // places and the category is simply not looked at.
  s.bind(1, category).bind(2, from).bind(3, count);
  std::vector<ItemRecord> items;
  for (;;) {
    auto item = ReadItemRow(db_, s);
    if (!item.ok()) return item.status();
    if (!*item) return items;
    items.push_back(**item);
  }
}

Result<std::optional<ItemRecord>> LocalCatalogue::itemByNumber(std::int64_t number) const {
  return oneItem("SELECT record FROM catalogue_items WHERE number = ?1", number, {});
}

Result<std::optional<ItemRecord>> LocalCatalogue::itemByCode(std::string_view code) const {
  const std::string key = UpperCaseCp1252(code);
  // An empty key would be taken by oneItem as a search by number, and would otherwise match items
  // that have no order code.
  if (key.empty()) return std::optional<ItemRecord>();
  // When several items share a code, the lowest number wins.
  return oneItem("SELECT record FROM catalogue_items WHERE code = ?1 ORDER BY number LIMIT 1", 0,
                 key);
}

Result<std::optional<ItemRecord>> LocalCatalogue::byDescription(const std::string& fold,
                                                                std::int64_t after) const {
  // Goes on after (description, number) of item `after`, as the server's walk does; a removed
  // item, or one that sorts below the text, goes on from the text.
  std::lock_guard lock(mu_);
  std::string from = fold;
  // Below any item number, so a walk starting at the text itself also finds items whose
  // description is exactly that text.
  std::int64_t fromNumber = INT64_MIN;
  if (after > 0) {
    Stmt at(db_, "SELECT description_fold FROM catalogue_items WHERE number = ?1");
    if (!at.ok()) return Failed(db_, "lookup");
    at.bind(1, after);
    if (at.step() == SQLITE_ROW) {
      const auto* p = static_cast<const char*>(sqlite3_column_blob(at.get(), 0));
      std::string d(p ? p : "", static_cast<std::size_t>(sqlite3_column_bytes(at.get(), 0)));
      // Both this comparison and SQLite's on blobs go byte by byte as unsigned values, so they
      // agree on the order.
      if (d >= fold) {
        from = std::move(d);
        fromNumber = after;
      }
    }
  }
  // The limit comes from the typed text, not from the item reached. For TEA, going on after item
  // 7, "TEA BAGS", finds a higher number with that same description or a later description, but
  // stops before TEB.
  const std::string end = PrefixEnd(fold);
  Stmt s(db_,
         "SELECT record FROM catalogue_items WHERE description_fold >= ?1 "
         "AND (?3 = x'' OR description_fold < ?3) "
         "AND (description_fold > ?1 OR number > ?2) ORDER BY description_fold, number LIMIT 1");
  if (!s.ok()) return Failed(db_, "lookup");
  // An empty end is bound as an empty blob, which the ?3 = x'' test needs in order to lift the
  // upper limit.
  s.bindBlob(1, from.data(), from.size()).bind(2, fromNumber).bindBlob(3, end.data(), end.size());
  return ReadItemRow(db_, s);
}

Result<std::optional<ItemRecord>> LocalCatalogue::bySku(const std::string& fold, std::int64_t after,
                                                        bool equal) const {
  std::lock_guard lock(mu_);
  Stmt s(db_, equal ? "SELECT record FROM catalogue_items WHERE number > ?2 AND "
                      "instr(x'00' || sku_fold, ?1) > 0 ORDER BY number LIMIT 1"
                    : "SELECT record FROM catalogue_items WHERE number > ?2 AND "
                      "instr(sku_fold, ?1) > 0 ORDER BY number LIMIT 1");
  if (!s.ok()) return Failed(db_, "lookup");
  // The NULs on both sides demand a whole SKU: AB1 matches the SKU AB1 but not AB12, while the
  // plain fragment matches both.
  const std::string key = equal ? '\0' + fold + '\0' : fold;
  s.bindBlob(1, key.data(), key.size()).bind(2, after < 0 ? 0 : after);
  return ReadItemRow(db_, s);
}

Result<ItemRecord> LocalCatalogue::lookup(const ItemLookupRequest& req) const {
  const std::int64_t key = req.key;
  // A text with no NUL inside its field is malformed and gets the empty record.
  if (!std::memchr(req.text, 0, sizeof req.text)) return ItemRecord{};
  const std::string text(req.text, strnlen(req.text, sizeof req.text));
  const std::string fold = UpperCaseCp1252(text);
  std::int64_t number = 0;
  // Starts as "nothing found", which also stands for keys that no branch below accepts.
  Result<std::optional<ItemRecord>> found = std::optional<ItemRecord>();
  // With key -1 a text that reads as a number asks for that item; other texts start the
  // description walk. Keys from 1 up continue that walk after the item with that number.
  if (key == -1 && LookupNumberKey(text, number)) {
    found = itemByNumber(number);
  } else if (key == -1 || key >= 1) {
    found = byDescription(fold, key == -1 ? 0 : key);
  } else if (key == 0) {
    found = itemByCode(text);
    // The order code goes first and an equal SKU second. An empty text is kept out because it
    // would search for two NULs in a row, which a blank SKU produces.
    if (found.ok() && !*found && !fold.empty()) found = bySku(fold, 0, true);
  } else if (key == -2) {
    found = bySku(fold, 0, false);
  } else if (key > INT64_MIN + 2) {
    // Undoes the -n - 2 coding of the SKU walk: after item 57 the key is -59, and 59 - 2 gives 57
    // again. The bound in the condition keeps the negation from overflowing.
    found = bySku(fold, -key - 2, false);
  }
  if (!found.ok()) return found.status();
  // Nothing found is an empty record, not an error, so callers look at the number.
  return found->value_or(ItemRecord{});
}

Status LocalCatalogue::storeLogon(const OperatorLogon& logon, const PasswordKeyFiles& keys) {
  // The password table is protected in place, so this works on a copy and leaves the caller's
  // record as it was.
  OperatorLogon kept = logon;
  auto table = std::span<std::uint8_t, kPasswordTableSize>(
      reinterpret_cast<std::uint8_t*>(kept.passwords), kPasswordTableSize);
  // Withheld (no key) still stores the names: the logon then matches no password.
  const Status sealed = ProtectPasswordTable(table, keys);
  std::lock_guard lock(mu_);
  Stmt s(db_, "INSERT OR REPLACE INTO catalogue_logon(id, record) VALUES(1, ?1)");
  if (!s.ok()) return Failed(db_, "logon");
  // The record is stored as its raw bytes, so a change to the layout of OperatorLogon makes older
  // rows unreadable; logon() compares the size.
  s.bindBlob(1, &kept, sizeof kept);
  if (s.step() != SQLITE_DONE) return Failed(db_, "logon");
  // Reports how the protection went only after the row is stored, so an error here does not mean
  // that nothing was kept.
  return sealed;
}

Result<std::optional<OperatorLogon>> LocalCatalogue::logon(const PasswordKeyFiles& keys) const {
  OperatorLogon out{};
  {
    // The lock covers only the read; the password table is worked on afterwards, in the local
    // copy.
    std::lock_guard lock(mu_);
    Stmt s(db_, "SELECT record FROM catalogue_logon WHERE id = 1");
    if (!s.ok()) return Failed(db_, "logon");
    const int rc = s.step();
    if (rc == SQLITE_DONE) return std::optional<OperatorLogon>();
    if (rc != SQLITE_ROW) return Failed(db_, "logon");
    // Checked before the copy below, which takes exactly this many bytes from the row.
    if (static_cast<std::size_t>(sqlite3_column_bytes(s.get(), 0)) != sizeof out) {
      return Status::Corrupt("local catalogue: a damaged logon record");
    }
    std::memcpy(&out, sqlite3_column_blob(s.get(), 0), sizeof out);
  }
  auto table = std::span<std::uint8_t, kPasswordTableSize>(
      reinterpret_cast<std::uint8_t*>(out.passwords), kPasswordTableSize);
  // storeLogon keeps tables in protected form, so one without that form is refused and not handed
  // to the logon.
  if (!IsProtectedPasswordTable(table)) {
    return Status::Corrupt("local catalogue: a logon record with clear passwords");
  }
  (void)UnprotectPasswordTable(table, keys);  // unrecoverable: slots no entry matches
  return std::optional<OperatorLogon>(out);
}

}  // namespace orvo
