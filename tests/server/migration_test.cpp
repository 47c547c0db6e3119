// A shop made by the previous schema (stock in the items row, no search indexes), with
// stock moved by sales, customers and transactions, is moved by the migration; the server
// then answers every operation with the same bytes as the previous server did over the same
// shop. The shop file and the digests of those answers were made by the previous server
// (see WriteExpected below for how).
#include <gtest/gtest.h>
#include <sodium.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "admin/shop_migrate.h"
#include "journal/journal_key.h"
#include "serverlink/button_page.h"
#include "serverlink/customer_record.h"
#include "serverlink/item_record.h"
#include "serverlink/lookup_requests.h"
#include "serverlink/orvo_client_stub.h"
#include "serverlink/parameters_record.h"
#include "service/shop_service.h"
#include "shop/pin_vault.h"
#include "shop/transaction_store.h"
#include "shop/web_user_store.h"
#include "shop_fixture.h"
#include "store/pg_db.h"
#include "store/schema.h"

namespace orvo::testing {
namespace {

// Replays one fixed script of till operations against a shop and reduces each answer to a labelled
// digest, so that two servers can be compared as text. Operations drives the script through the
// ServerApi interface: the migration test passes InProcess over a freshly moved shop, while the
// disabled writer passes a network stub to record the expected file. Keep makes the digests and
// Text lays them out one per line. The script changes the shop as it goes, so both sides must
// start from the same shop file and run the same steps in the same order. A second test checks the
// newest transaction kept for each till.
const std::string kData = std::string(ORVO_SOURCE_DIR) + "/tests/server/data";

// The operations as a till calls them, answered by ShopService in this process.
class InProcess final : public ServerApi {
 public:
  explicit InProcess(ShopServer& shop) : service_(shop) {}
  Status bind(std::string_view) override { return Status::Ok(); }
  Status itemLookup(const ItemLookupRequest& r, ItemRecord& o) override {
    return service_.itemLookup(r, o);
  }
  Status customerLookup(const CustomerLookupRequest& r, CustomerRecord& o) override {
    return service_.customerLookup(r, o);
  }
  Status getParameters(ParametersRecord& o) override { return service_.getParameters(o); }
  Status nextCustomerNumber(CustomerNumberText& o) override {
    return service_.nextCustomerNumber(o);
  }
  Status pictureChunk(PictureChunk& io) override { return service_.pictureChunk(io); }
  Status firstButtonPage(ButtonPage& io) override { return service_.firstButtonPage(io); }
  Status nextButtonPage(ButtonPage& io) override { return service_.nextButtonPage(io); }
  Status addCustomer(const CustomerRecord& r, std::int32_t& o) override {
    return service_.addCustomer(r, o);
  }
  Status amendCustomer(const CustomerRecord& r, std::int32_t& o) override {
    return service_.amendCustomer(r, o);
  }
  Status commitSale(const TransactionRecord& r, std::int32_t& o) override {
    return service_.commitSale(r, o);
  }
  Status commitRefund(const TransactionRecord& r, std::int32_t& o) override {
    return service_.commitRefund(r, o);
  }
  Status cataloguePage(CataloguePage& io) override { return service_.cataloguePage(io); }
  Status operatorLogon(OperatorLogon& o) override { return service_.operatorLogon(o); }
  Status forwardSale(const ForwardedSale& s, std::int32_t& o) override {
    return service_.forwardSale(s, o);
  }

 private:
  ShopService service_;
};

// label -> digest of the answer's bytes, in the order the operations ran.
using Answers = std::vector<std::pair<std::string, std::string>>;

// Hashes the raw bytes of the value, padding and unused fields included, so callers zero a record
// before the call. The value comes by reference and is read only in the body, after the call that
// fills it, although both stand in the same argument list. A failed call is still recorded, with
// "failed:" before its digest.
template <typename T>
void Keep(Answers& out, const std::string& label, const Status& s, const T& value) {
  unsigned char digest[16];
  crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(&value),
                     sizeof value, nullptr, 0);
  std::string hex = s.ok() ? "" : "failed:";
  // Two hex digits and the terminating NUL.
  char b[3];
  for (unsigned char d : digest) {
    std::snprintf(b, sizeof b, "%02x", d);
    hex += b;
  }
  out.emplace_back(label, hex);
}

// Makes the lookups that leave customers, items and sales as they are. It runs before and after
// the commits, with the phase in the label, so that a difference shows whether it was there from
// the start or came with the changes.
void Lookups(ServerApi& api, const std::string& phase, Answers& out) {
  ParametersRecord params{};
  Keep(out, phase + " op2", api.getParameters(params), params);
  struct Walk {
    std::int64_t first;
    const char* text;
    bool sku;
  };
  for (const Walk& w : {Walk{-1, "app", false}, Walk{-1, "B", false}, Walk{-1, "", false},
                        Walk{-2, "-0", true}, Walk{-2, "a", true}, Walk{-2, "5000", true}}) {
    ItemLookupRequest req{};
    req.key = w.first;
    WriteText(req.text, w.text);
    // The limit ends a walk that would never reach item number 0. The closing answer is kept too,
    // because Keep runs before the break.
    for (int step = 0; step < 25; ++step) {
      ItemRecord item{};
      const Status s = api.itemLookup(req, item);
      Keep(out, phase + " op0 " + w.text + " " + std::to_string(req.key), s, item);
      if (!s.ok() || item.number == 0) break;
      // An SKU walk goes on from a negative key: after item 1 the key is -3, after item 12 it is
      // -14. The 2 keeps these keys clear of the starting values -1 and -2. A description walk
      // simply sends the last item's number.
      req.key = w.sku ? -(item.number + 2) : item.number;
    }
  }
  for (const char* text : {"1", "4", "21", "22", "999", "ORD1", "code-5", "nope"}) {
    // Key -1 takes the text as an item number or a description, key 0 as an order code or a
    // barcode, so each text is tried both ways.
    for (std::int64_t key : {-1, 0}) {
      ItemLookupRequest req{};
      req.key = key;
      WriteText(req.text, text);
      ItemRecord item{};
      Keep(out, phase + " op0 " + std::to_string(key) + " " + text, api.itemLookup(req, item),
           item);
    }
  }
  for (const char* key : {"1", "3", "4", "smith", "MILL", "zz"}) {
    CustomerLookupRequest req{};
    req.start = -1;
    WriteText(req.key, key);
    // A key that is a number has no next match, so its second step records the empty answer that
    // ends the walk.
    for (int step = 0; step < 10; ++step) {
      CustomerRecord c{};
      const Status s = api.customerLookup(req, c);
      Keep(out, phase + " op1 " + key + " " + std::to_string(req.start), s, c);
      if (!s.ok() || c.number == 0) break;
      req.start = c.number;
    }
  }
  for (std::int32_t category = 0; category <= 19; ++category) {
    ButtonPage page{};
    page.category = category;
    Keep(out, phase + " op5 " + std::to_string(category), api.firstButtonPage(page), page);
    // Two turns forward, then two back. The page is not cleared between turns, so each answer
    // builds on the one before, turns past either end included.
    for (std::int32_t direction : {0, 0, 2, 2}) {
      page.direction = direction;
      Keep(out, phase + " op6 " + std::to_string(category) + " " + std::to_string(direction),
           api.nextButtonPage(page), page);
    }
  }
}

// The order is part of the expected file: each commit changes the stock and numbers that later
// answers show. Adding, removing or moving a step means writing that file again.
Answers Operations(ServerApi& api) {
  Answers out;
  Lookups(api, "before", out);
  std::int32_t r = 0;
  Keep(out, "op9 a", api.commitSale(*Sale({4, 4, 5, 14}, "TILL7", 3), r), r);
  // The same record from the same till with the same proposed number, as after a lost reply.
  Keep(out, "op9 replay", api.commitSale(*Sale({4, 4, 5, 14}, "TILL7", 3), r), r);
  Keep(out, "op9 unknown item", api.commitSale(*Sale({4, 77}, "TILL7", 4), r), r);
  Keep(out, "op10", api.commitRefund(*Refund({5}, 0, 0, "TILL7", 5), r), r);
  Keep(out, "op10 faulty", api.commitRefund(*Refund({14}, 0, 1, "TILL7", 6), r), r);
  CustomerNumberText next{};
  Keep(out, "op3", api.nextCustomerNumber(next), next);
  // Customer 3 is looked up by number in both phases, so the "after" lookups show the amended
  // name.
  CustomerRecord amended = NewCustomerRecord(3, "JONES MARIA");
  Keep(out, "op8", api.amendCustomer(amended, r), r);
  Keep(out, "op8 gone", api.amendCustomer(NewCustomerRecord(44), r), r);
  Lookups(api, "after", out);
  return out;
}

std::string Text(const Answers& answers) {
  std::string text;
  for (const auto& [label, digest] : answers) text += label + "\t" + digest + "\n";
  return text;
}

// The shop's key lies in a file of its own beside the database, so both are copied. Tests work on
// the copy because opening it for service changes its schema, and the data file must stay at
// version 1.
void CopyShop(const std::string& from, const std::string& to) {
  std::filesystem::copy_file(from, to);
  std::filesystem::copy_file(from + ".key", to + ".key");
}

TEST(Migration, MovesAShopAndEveryOperationAnswersAsBefore) {
  ASSERT_GE(sodium_init(), 0);
  const std::string dir = MakeTempDir();
  const std::string db = dir + "/shop.db";
  CopyShop(kData + "/shop_schema1.db", db);
  {
    auto raw = SqliteDb::open(db, SqliteDb::Mode::kReadWrite);
    ASSERT_TRUE(raw.ok());
    EXPECT_EQ(*SchemaVersion(*raw), 1);
  }
  // On PostgreSQL the old file moves there first, and that database answers.
  std::string served = db;
  if (PostgresBackend()) {
    std::filesystem::create_directory(dir + "/moved");
    served = ShopDatabase(dir + "/moved");
    if (served.empty()) GTEST_SKIP() << PgTestServer::Get().why();
    auto moved = MigrateShop(db, served);
    ASSERT_TRUE(moved.ok()) << moved.status().message();
    std::filesystem::copy_file(db + ".key", PinVault::keyPathFor(served));
    std::filesystem::copy_file(journal::JournalKey::pathFor(db),
                               journal::JournalKey::pathFor(served));
  }
  struct Drop {
    std::string db;
    ~Drop() { DropShopDatabase(db); }
  } drop{served == db ? std::string() : served};
  auto shop = ShopServer::open({served, dir});
  ASSERT_TRUE(shop.ok()) << shop.status().message();
  InProcess api(**shop);
  const std::string got = Text(Operations(api));
  shop->reset();
  auto expected = ReadWholeFile(kData + "/shop_schema1.answers");
  ASSERT_TRUE(expected.ok());
  // Line by line, so that a difference names its operation.
  std::istringstream a(got), b(*expected);
  std::string la, lb;
  int lines = 0;
  while (std::getline(b, lb)) {
    ASSERT_TRUE(std::getline(a, la)) << "missing: " << lb;
    EXPECT_EQ(la, lb);
    ++lines;
  }
  EXPECT_FALSE(std::getline(a, la)) << "more answers than before: " << la;
  EXPECT_GT(lines, 200);
  {
    auto raw = SqliteDb::open(db, SqliteDb::Mode::kReadWrite);
    ASSERT_TRUE(raw.ok());
    EXPECT_EQ(*SchemaVersion(*raw), LatestSchemaVersion());
  }
  std::filesystem::remove_all(dir);
}

// Each till's newest transaction, which the replay rule asks for, is what the stored sales
// say: after the move of an old shop, and after sales made since.
TEST(Migration, EachTillsNewestTransactionFollowsTheStoredSales) {
  if (PostgresBackend()) GTEST_SKIP() << "the shop file's own migration";
  const std::string dir = MakeTempDir();
  const std::string db = dir + "/shop.db";
  CopyShop(kData + "/shop_schema1.db", db);
  // Nothing else comes between copying the old file and asking for the newest transactions, so the
  // move has to happen in this open.
  auto c = Connection::open(db, SqliteDb::Mode::kReadWrite);
  ASSERT_TRUE(c.ok());
  // Uses EXPECT because ASSERT returns void and cannot stand in a lambda that returns a number; -1
  // means the till has no transaction.
  auto newest = [&](const std::string& till) -> std::int64_t {
    auto n = NewestOfTill(*c, till, false);
    EXPECT_TRUE(n.ok());
    return n.ok() && *n ? (*n)->number : -1;
  };
  // The same question put straight to the stored rows. max over no rows still yields one row,
  // holding NULL, hence the isNull test and the -1 that matches newest for a till such as NOBODY.
  auto plain = [&](const std::string& till) -> std::int64_t {
    auto s = c->stmt("SELECT max(number) FROM transactions WHERE till = ?1 AND enrolled = 0");
    EXPECT_TRUE(s.ok());
    (*s)->bind(1, till);
    const std::int64_t n = (*s)->step() && !(*s)->isNull(0) ? (*s)->int64(0) : -1;
    (*s)->reset();
    return n;
  };
  for (const char* till : {"TILL1", "TILL2", "NOBODY"})
    EXPECT_EQ(newest(till), plain(till)) << till;
  // Without this, the comparison above would also pass if both sides found nothing.
  EXPECT_GT(newest("TILL1"), 0);
  TransactionRow t;
  t.till = t.computer = "TILL2";
  t.paymentType = "Cash";
  // Two rounds, so that the newest transaction is seen to move on from one made after the
  // migration, not only from a migrated one.
  for (int i = 0; i < 2; ++i) {
    auto number = NextTransactionNumber(*c);
    ASSERT_TRUE(number.ok());
    t.number = *number;
    ASSERT_TRUE(InsertTransaction(*c, t, std::string(32, 'x')).ok());
    EXPECT_EQ(newest("TILL2"), t.number);
  }
  // Sales of TILL2 must leave the newest transaction of TILL1 alone.
  EXPECT_EQ(newest("TILL1"), plain("TILL1"));
  std::filesystem::remove_all(dir);
}

// A till that sent its last sale to the previous server and retries it minutes after the
// upgrade (its reply was lost) is answered with the stored number: the sale is not stored
// twice, though rows of the previous schema had no stored time.
TEST(Migration, ARetryAcrossTheUpgradeIsAnsweredAsAReplay) {
  if (PostgresBackend()) GTEST_SKIP() << "the shop file's own migration";
  ASSERT_GE(sodium_init(), 0);
  const std::string dir = MakeTempDir();
  const std::string db = dir + "/shop.db";
  CopyShop(kData + "/shop_schema1.db", db);
  const std::int64_t upgradedAt = std::chrono::duration_cast<std::chrono::milliseconds>(
                                      std::chrono::system_clock::now().time_since_epoch())
                                      .count();
  std::int64_t stored = 0, count = 0;
  {
    auto c = Connection::open(db, SqliteDb::Mode::kReadWrite);  // the upgrade
    ASSERT_TRUE(c.ok());
    auto newest = NewestOfTill(*c, "TILL2", false);
    ASSERT_TRUE(newest.ok() && *newest);
    stored = (*newest)->number;
    auto n = c->stmt("SELECT count(*) FROM transactions");
    ASSERT_TRUE(n.ok() && (*n)->step());
    count = (*n)->int64(0);
  }
  // The retry comes four minutes after the upgrade: within the replay time.
  ShopServer::Options options{db, dir};
  options.clockMs = [upgradedAt]() -> std::int64_t { return upgradedAt + 4 * 60 * 1000; };
  auto shop = ShopServer::open(options);
  ASSERT_TRUE(shop.ok()) << shop.status().message();
  EXPECT_EQ((*shop)->commitSale(*Sale({13, 14, 14}, "TILL2", 1)), stored + 21);
  // A different sale of the same till is stored, as before.
  EXPECT_EQ((*shop)->commitSale(*Sale({13}, "TILL2", 2)), count + 1 + 21);
  shop->reset();
  auto c = Connection::open(db, SqliteDb::Mode::kReadOnly);
  ASSERT_TRUE(c.ok());
  auto n = c->stmt("SELECT count(*) FROM transactions");
  ASSERT_TRUE(n.ok() && (*n)->step());
  EXPECT_EQ((*n)->int64(0), count + 1);
  std::filesystem::remove_all(dir);
}

// Runs constant SQL on a SQLite file outside the shop's own code.
void RawSql(const std::string& path, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

// Tables, functions and extensions of the target database's own (public) schema.
std::int64_t TargetObjects(const std::string& target) {
  auto pg = PgDb::open(target);
  EXPECT_TRUE(pg.ok());
  if (!pg.ok()) return -1;
  auto s = (*pg)->prepareStatement(
      "SELECT (SELECT count(*) FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
      "WHERE n.nspname = 'public') + (SELECT count(*) FROM pg_proc p JOIN pg_namespace n ON "
      "n.oid = p.pronamespace WHERE n.nspname = 'public') + (SELECT count(*) FROM pg_extension "
      "WHERE extname <> 'plpgsql')");
  EXPECT_TRUE(s.ok());
  if (!s.ok() || !(*s)->step()) return -1;
  return (*s)->int64(0);
}

// A shop whose back office has recorded a change moves whole; a move that fails part way
// (a text the target cannot hold) leaves the target with nothing of it, and a second try
// into the same database, once the text is mended, succeeds.
TEST(Migration, BackOfficeChangesMoveAndAFailedMoveLeavesTheTargetAsItWas) {
  if (!PostgresBackend()) GTEST_SKIP() << "moves a shop into PostgreSQL";
  PgTestServer& pg = PgTestServer::Get();
  if (!pg.up()) GTEST_SKIP() << pg.why();
  ASSERT_GE(sodium_init(), 0);
  const std::string dir = MakeTempDir();
  const std::string db = dir + "/shop.db";
  ASSERT_TRUE(CreateShop(db).ok());
  ASSERT_TRUE(ImportItemsCsv(db, kItemsCsv).ok());
  {
    auto c = Connection::open(db, SqliteDb::Mode::kReadWrite);
    ASSERT_TRUE(c.ok());
    ASSERT_TRUE(AppendWebChange(*c, {"2027-01-03T09:00:00Z", "owner", "item 4 price"}).ok());
  }
  RawSql(db,
         "INSERT INTO web_changes(at, user, what) VALUES('2027-01-03T09:01:00Z', 'owner', "
         "CAST(X'6974656d20ff' AS TEXT))");
  const std::string target = pg.createDatabase();
  ASSERT_FALSE(target.empty());
  const std::int64_t before = TargetObjects(target);
  auto failed = MigrateShop(db, target);
  ASSERT_FALSE(failed.ok());
  EXPECT_NE(failed.status().message().find("nothing was changed"), std::string::npos)
      << failed.status().message();
  EXPECT_EQ(TargetObjects(target), before);
  auto version = PgDb::open(target);
  ASSERT_TRUE(version.ok());
  EXPECT_EQ(*SchemaVersion(**version), 0);

  RawSql(db,
         "UPDATE web_changes SET what = 'item 5 price' WHERE what = CAST(X'6974656d20ff' AS "
         "TEXT)");
  std::size_t recorded = 0;  // the import is on record too
  {
    auto c = Connection::open(db, SqliteDb::Mode::kReadWrite);
    ASSERT_TRUE(c.ok());
    auto changes = RecentWebChanges(*c, 100);
    ASSERT_TRUE(changes.ok());
    recorded = changes->size();
  }
  ASSERT_GE(recorded, 2u);
  auto moved = MigrateShop(db, target);
  ASSERT_TRUE(moved.ok()) << moved.status().message();
  bool sawChanges = false;
  for (const MigratedTable& t : *moved) {
    if (t.name == "web_changes") {
      EXPECT_EQ(t.rows, static_cast<std::int64_t>(recorded));
      sawChanges = true;
    }
  }
  EXPECT_TRUE(sawChanges);
  auto c = Connection::open(target, SqliteDb::Mode::kReadWrite);
  ASSERT_TRUE(c.ok());
  auto changes = RecentWebChanges(*c, 100);
  ASSERT_TRUE(changes.ok()) << changes.status().message();
  ASSERT_EQ(changes->size(), recorded);
  std::set<std::string> whats;
  for (const WebChangeRow& w : *changes) {
    if (w.user == "owner") whats.insert(w.what);
  }
  EXPECT_EQ(whats, (std::set<std::string>{"item 4 price", "item 5 price"}));
  // The back office goes on recording changes there, numbered after the moved ones.
  ASSERT_TRUE(AppendWebChange(*c, {"2027-01-03T10:00:00Z", "owner", "item 6 price"}).ok());
  auto after = RecentWebChanges(*c, 1);
  ASSERT_TRUE(after.ok() && after->size() == 1u);
  EXPECT_EQ(after->front().what, "item 6 price");
  pg.dropDatabase(target);
  std::filesystem::remove_all(dir);
}

// `migrate --from` a file that is not a shop refuses, and leaves the file byte for byte as it
// was: no write-ahead log, no shop tables put into someone else's database.
TEST(Migration, AFileThatIsNotAShopIsLeftUntouched) {
  const std::string dir = MakeTempDir();
  struct Case {
    const char* name;
    const char* sql;  // made into a SQLite database when given, else written as text
  } cases[] = {
      {"other.db", "CREATE TABLE notes(t TEXT); INSERT INTO notes VALUES('keep me')"},
      {"empty.db", "PRAGMA user_version = 0"},
      {"notes.txt", nullptr},
  };
  for (const Case& c : cases) {
    const std::string path = dir + "/" + c.name;
    if (c.sql) {
      RawSql(path, c.sql);
    } else {
      std::ofstream(path) << "not a database at all\n";
    }
    auto before = ReadWholeFile(path);
    ASSERT_TRUE(before.ok());
    auto moved = MigrateShop(path, "postgresql:///nowhere?host=/nonexistent");
    ASSERT_FALSE(moved.ok()) << c.name;
    EXPECT_NE(moved.status().message().find("not a shop"), std::string::npos)
        << c.name << ": " << moved.status().message();
    EXPECT_TRUE(*ReadWholeFile(path) == *before) << c.name << " was changed";
    EXPECT_FALSE(std::filesystem::exists(path + "-wal")) << c.name;
  }
  std::filesystem::remove_all(dir);
}

// Makes the expected answers: run with --gtest_also_run_disabled_tests and
// ORVO_EXPECTED_SERVER=host:port naming the previous server, serving a copy of
// shop_schema1.db; writes $ORVO_EXPECTED_OUT.
TEST(Migration, DISABLED_WriteExpected) {
  const char* server = std::getenv("ORVO_EXPECTED_SERVER");
  const char* out = std::getenv("ORVO_EXPECTED_OUT");
  ASSERT_TRUE(server && out);
  ASSERT_GE(sodium_init(), 0);
  OrvoClientStub api;
  ASSERT_TRUE(api.bind(server).ok());
  const std::string text = Text(Operations(api));
  // Binary mode keeps the line ends as "\n", which is what the comparison reads back.
  std::ofstream(out, std::ios::binary) << text;
}

// Makes the shop's sales before the migration: ORVO_EXPECTED_SERVER serving the previous
// server's shop made with init, import-items, import-customers (the fixture's files).
TEST(Migration, DISABLED_WriteShopSales) {
  const char* server = std::getenv("ORVO_EXPECTED_SERVER");
  ASSERT_TRUE(server);
  OrvoClientStub api;
  ASSERT_TRUE(api.bind(server).ok());
  std::int32_t r = 0;
  ASSERT_TRUE(api.commitSale(*Sale({1, 1, 2, 4}, "TILL1", 1), r).ok());
  ASSERT_TRUE(api.commitSale(*Sale({13, 14, 14}, "TILL2", 1), r).ok());
  ASSERT_TRUE(api.commitRefund(*Refund({2}, 0, 0, "TILL1", 2), r).ok());
}

}  // namespace
}  // namespace orvo::testing
