// The local catalogue filled from the orvo-server program over loopback: the first full
// copy, then only what changed; a copy cut off (the till killed) goes on from its last whole
// page; an older server without the catalogue operations leaves the till without it.
#include "offline/catalogue_sync.h"

#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <thread>

#include "doubles/comma_locale.h"
#include "doubles/temp_folder.h"
#include "fixed_server/fixed_orvo_server.h"
#include "offline/local_catalogue.h"
#include "server_process.h"
#include "serverlink/orvo_client_stub.h"
#include "shop/item_store.h"
#include "shop_fixture.h"

namespace orvo::testing {
namespace {

class CatalogueSync : public ShopFixture {
 protected:
  void SetUp() override {
    ShopFixture::SetUp();
    if (IsSkipped()) return;
    for (int n = 100; n < 200; ++n) put(n, "ITEM " + std::to_string(n), "C" + std::to_string(n));
    // For the searches: descriptions sharing beginnings (one with a letter Windows-1252
    // upper-cases), SKUs holding one another's text, a code that is another item's SKU.
    put(301, "Tea Towel", "TT1", {"5000111", "RED-TT"});
    put(302, "tea cosy", "TC1", {"", "5000112"});
    put(303, "Tea Towel", "TT2", {"500011", "BLUE-TT"});
    put(304,
        "\xe9"
        "clair tin",
        "ET1", {"TT2"});
    put(305, "Teapot", "TP1", {"x5000111y"});
    shop_.reset();  // the server process owns the database from here
    server_ = std::make_unique<ServerProcess>(db_);
    ASSERT_NE(server_->port(), 0);
    ASSERT_TRUE(link_.bind(server_->address()).ok());
    keys_ = {std::filesystem::path(dir_) / "orvc.key", {}};
  }
  void TearDown() override {
    server_.reset();
    ShopFixture::TearDown();
  }
  void put(std::int64_t number, const std::string& description, const std::string& code,
           std::initializer_list<std::string> skus = {}) {
    auto c = Connection::open(db_, SqliteDb::Mode::kReadWrite);
    ASSERT_TRUE(c.ok());
    ItemRow row;
    row.number = number;
    row.description = description;
    row.orderCode = code;
    int i = 0;
    for (const std::string& sku : skus) row.sku[i++] = sku;
    row.category = 4;
    row.retailPrice = 1.25;
    ASSERT_TRUE(UpsertItem(*c, row).ok());
  }
  std::filesystem::path localFile() const {
    return std::filesystem::path(dir_) / kLocalCatalogueFile;
  }
  // What the server answers for item `number`.
  ItemRecord serverItem(std::int64_t number) {
    ItemLookupRequest req{};
    req.key = -1;
    std::snprintf(req.text, sizeof req.text, "%lld", static_cast<long long>(number));
    ItemRecord out{};
    EXPECT_TRUE(link_.itemLookup(req, out).ok());
    return out;
  }
  std::int64_t serverItemCount() {
    auto c = Connection::open(db_, SqliteDb::Mode::kReadWrite);
    auto all = AllItems(*c);
    return all.ok() ? static_cast<std::int64_t>(all->size()) : -1;
  }

  std::unique_ptr<ServerProcess> server_;
  OrvoClientStub link_;
  PasswordKeyFiles keys_;
};

TEST_F(CatalogueSync, FirstCopyIsWholeAndLaterPassesBringOnlyWhatChanged) {
  auto local = LocalCatalogue::Open(localFile());
  ASSERT_TRUE(local.ok()) << local.status().message();
  std::vector<std::int64_t> heard;
  auto first = SyncCatalogue(link_, **local, keys_, {},
                             [&](const CatalogueState& s) { heard.push_back(s.items); });
  ASSERT_TRUE(first.ok()) << first.status().message();
  const std::int64_t total = serverItemCount();
  EXPECT_TRUE(first->state.complete);
  EXPECT_EQ(first->state.items, total);
  ASSERT_FALSE(heard.empty());
  EXPECT_TRUE(std::is_sorted(heard.begin(), heard.end()));  // the progress only grows
  EXPECT_EQ(heard.back(), total);

  // The local record is the server's record, byte for byte.
  for (std::int64_t n : {1, 150, 199}) {
    auto mine = (*local)->itemByNumber(n);
    ASSERT_TRUE(mine.ok() && mine->has_value()) << n;
    const ItemRecord theirs = serverItem(n);
    EXPECT_EQ(std::memcmp(&**mine, &theirs, sizeof theirs), 0) << n;
  }
  auto byCode = (*local)->itemByCode("c150");  // matched upper-cased, as the server does
  ASSERT_TRUE(byCode.ok() && byCode->has_value());
  EXPECT_EQ(+(*byCode)->number, 150);
  EXPECT_FALSE((*local)->itemByNumber(777)->has_value());

  auto idle = SyncCatalogue(link_, **local, keys_);
  ASSERT_TRUE(idle.ok());
  EXPECT_EQ(idle->pages, 0);

  put(150, "ITEM 150 NEW", "C150");
  put(900, "NEW ITEM", "C900");
  auto changed = SyncCatalogue(link_, **local, keys_);
  ASSERT_TRUE(changed.ok());
  EXPECT_EQ(changed->pages, 1);
  EXPECT_EQ(changed->state.items, total + 1);
  EXPECT_STREQ((*(*local)->itemByNumber(150))->description, "ITEM 150 NEW");
  EXPECT_TRUE((*local)->itemByNumber(900)->has_value());

  {  // removed on the server (the back office's own connection)
    auto c = Connection::open(db_, SqliteDb::Mode::kReadWrite);
    ASSERT_TRUE(c->db().exec("DELETE FROM items WHERE number IN (199, 100)").ok());
  }
  auto removed = SyncCatalogue(link_, **local, keys_);
  ASSERT_TRUE(removed.ok());
  EXPECT_EQ(removed->state.items, total - 1);
  EXPECT_FALSE((*local)->itemByNumber(199)->has_value());
  EXPECT_FALSE((*local)->itemByNumber(100)->has_value());
  EXPECT_EQ(SyncCatalogue(link_, **local, keys_)->pages, 0);
}

TEST_F(CatalogueSync, ACopyCutOffGoesOnFromItsLastWholePageAndAKilledTillLosesNothing) {
  {
    auto local = LocalCatalogue::Open(localFile());
    ASSERT_TRUE(local.ok());
    int pages = 0;
    auto cut = SyncCatalogue(
        link_, **local, keys_, [&] { return pages < 2; }, [&](const CatalogueState&) { ++pages; });
    ASSERT_TRUE(cut.ok());
    EXPECT_FALSE(cut->state.complete);
    EXPECT_EQ(cut->state.items, 2 * CataloguePage::kItems);
  }
  // A till killed (SIGKILL) at some moment of its copy, again and again: what it kept is
  // always the server's items up to the copy's mark, whole pages and nothing else.
  std::string csv = "number,description,category,retail_price\n";
  for (int n = 1000; n < 4000; ++n)
    csv += std::to_string(n) + ",BULK " + std::to_string(n) + ",5,2\n";
  ASSERT_TRUE(ImportItemsCsv(db_, csv).ok());
  std::vector<std::int64_t> serverNumbers;
  {
    auto c = Connection::open(db_, SqliteDb::Mode::kReadWrite);
    auto all = AllItems(*c);
    ASSERT_TRUE(all.ok());
    for (const ItemRow& r : *all) serverNumbers.push_back(r.number);
  }
  for (int delayMs : {2, 15, 40}) {
    const pid_t child = fork();
    if (child == 0) {
      OrvoClientStub own;
      auto local = LocalCatalogue::Open(localFile());
      if (!local.ok() || !own.bind(server_->address()).ok()) _exit(3);
      (void)SyncCatalogue(own, **local, keys_);
      _exit(4);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);

    auto local = LocalCatalogue::Open(localFile());
    ASSERT_TRUE(local.ok()) << local.status().message();
    auto st = (*local)->state();
    ASSERT_TRUE(st.ok());
    const auto upTo = std::upper_bound(serverNumbers.begin(), serverNumbers.end(), st->after);
    EXPECT_EQ(st->items, upTo - serverNumbers.begin()) << delayMs;
    if (st->after > 0) {
      EXPECT_TRUE((*local)->itemByNumber(st->after)->has_value());
    }
  }
  auto local = LocalCatalogue::Open(localFile());
  ASSERT_TRUE(local.ok());
  auto rest = SyncCatalogue(link_, **local, keys_);
  ASSERT_TRUE(rest.ok());
  EXPECT_TRUE(rest->state.complete);
  EXPECT_EQ(rest->state.items, static_cast<std::int64_t>(serverNumbers.size()));
}

// Offline the till's searches for selling are answered from the copy as the server answers
// them: every step of each walk gives the server's item, up to the end of the walk.
TEST_F(CatalogueSync, TheCopyAnswersTheSearchesForSellingAsTheServerDoes) {
  auto local = LocalCatalogue::Open(localFile());
  ASSERT_TRUE(local.ok());
  ASSERT_TRUE(SyncCatalogue(link_, **local, keys_).ok());
  const struct {
    std::int64_t key;
    const char* text;
  } searches[] = {
      {-1, "302"},
      {-1, " 304abc"},
      {-1, "999"},
      {-1, "tea"},
      {-1, "TEA TOWEL"},
      {-1,
       "\xc9"
       "CLAIR"},
      {-1, "ITEM 15"},
      {-1, "zzz"},
      {-1, ""},
      {0, "tc1"},
      {0, "5000112"},
      {0, "TT2"},
      {0, "500011"},
      {0, "nothing"},
      {-2, "500011"},
      {-2, "tt"},
      {-2, "5"},
      {-2, "missing"},
      {302, "tea"},
      {-1, "+303"},
  };
  for (const auto& q : searches) {
    SCOPED_TRACE(std::to_string(q.key) + " '" + q.text + "'");
    ItemLookupRequest req{};
    req.key = q.key;
    std::snprintf(req.text, sizeof req.text, "%s", q.text);
    // Follow the walk as the till does: a description walk goes on after the item shown, an
    // SKU walk after -shown - 2; the others are one answer.
    for (int step = 0; step < 200; ++step) {
      ItemRecord server{};
      ASSERT_TRUE(link_.itemLookup(req, server).ok());
      Result<ItemRecord> mine = (*local)->lookup(req);
      ASSERT_TRUE(mine.ok()) << mine.status().message();
      const std::int64_t expected = server.number, got = mine->number;
      ASSERT_EQ(got, expected) << "step " << step;
      if (expected == 0) break;
      EXPECT_EQ(std::memcmp(&server, &*mine, sizeof server), 0) << "item " << expected;
      const std::int64_t key = req.key;
      if (key == -1 && std::isdigit(static_cast<unsigned char>(req.text[0]))) break;
      if (key == -1 || key >= 1) {
        req.key = expected;
      } else if (key <= -2) {
        req.key = -expected - 2;
      } else {
        break;
      }
    }
  }
}

TEST_F(CatalogueSync, LogonDataIsKeptWithItsPasswordsProtected) {
  {
    auto local = LocalCatalogue::Open(localFile());
    ASSERT_TRUE(local.ok());
    ASSERT_TRUE(SyncCatalogue(link_, **local, keys_).ok());
    auto logon = (*local)->logon(keys_);
    ASSERT_TRUE(logon.ok() && logon->has_value());
    EXPECT_STREQ((*logon)->names[2], "Alice");
    EXPECT_EQ(std::string((*logon)->passwords[3], 9), "987654321");
  }
  std::ifstream f(localFile(), std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(f)), {});
  EXPECT_NE(bytes.find("Alice"), std::string::npos);
  EXPECT_EQ(bytes.find("987654321"), std::string::npos);
  std::ifstream wal(localFile().string() + "-wal", std::ios::binary);
  const std::string walBytes((std::istreambuf_iterator<char>(wal)), {});
  EXPECT_EQ(walBytes.find("987654321"), std::string::npos);
}

TEST_F(CatalogueSync, AFileThatIsNoCatalogueIsRefusedAndLeftAsItWas) {
  const auto other = std::filesystem::path(dir_) / "other.db";
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(other.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE mine(x); INSERT INTO mine VALUES(1)", nullptr, nullptr,
                         nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  auto refused = LocalCatalogue::Open(other);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.status().code(), Status::Code::kCorrupt);

  const auto junk = std::filesystem::path(dir_) / "junk.db";
  std::ofstream(junk, std::ios::binary) << std::string(4096, 'x');
  EXPECT_FALSE(LocalCatalogue::Open(junk).ok());
  EXPECT_EQ(std::filesystem::file_size(junk), 4096u);
}

// A server of the eleven operations only: no catalogue, said once, and the updater stops.
TEST(CatalogueOlderServer, HasNoCatalogueOperationsAndTheUpdaterStopsAsking) {
  testing_support::TempFolder folder;
  FixedOrvoServer older;
  ASSERT_TRUE(older.listening());
  auto local = LocalCatalogue::Open(folder.path() / kLocalCatalogueFile);
  ASSERT_TRUE(local.ok());
  OrvoClientStub link;
  ASSERT_TRUE(link.bind(older.serverName()).ok());
  auto r = SyncCatalogue(link, **local, {folder.path() / "orvc.key", {}});
  ASSERT_FALSE(r.ok());
  EXPECT_TRUE(IsMissingOperation(r.status())) << r.status().message();

  CatalogueUpdater updater(std::make_unique<OrvoClientStub>(), **local,
                           {older.serverName(), std::chrono::milliseconds(10), {}});
  for (int i = 0; i < 500 && !updater.progress().unsupported; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(updater.progress().unsupported);
  EXPECT_FALSE(updater.progress().complete);
}

// The line the cashier sees while the first copy runs: only then, with the count in threes
// whatever the locale.
TEST(CatalogueCopyingText, ShowsOnlyWhileTheFirstCopyRuns) {
  CommaLocale comma;
  struct Case {
    bool running, complete;
    std::int64_t items;
    const char* text;
  } cases[] = {
      {true, false, 0, "Copying the catalogue for offline selling: 0 items"},
      {true, false, 1, "Copying the catalogue for offline selling: 1 item"},
      {true, false, 999, "Copying the catalogue for offline selling: 999 items"},
      {true, false, 1000, "Copying the catalogue for offline selling: 1 000 items"},
      {true, false, 120000, "Copying the catalogue for offline selling: 120 000 items"},
      {true, false, 1234567, "Copying the catalogue for offline selling: 1 234 567 items"},
      {true, true, 120000, ""},  // complete: the later passes are not shown
      {false, false, 64, ""},    // no pass running (the server away, or between passes)
      {false, true, 120000, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CopyingText(c.running, c.complete, c.items), c.text)
        << c.running << c.complete << " " << c.items;
  }
}

}  // namespace
}  // namespace orvo::testing
