// The category button pages answered from the local catalogue, against the orvo-server
// program on loopback: every page of every category, walked forwards and back and asked with
// odd positions, is the server's own answer byte for byte; a later pass brings the pages'
// changes; and with the server killed the offline link answers them from the copy.
#include <signal.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "offline/catalogue_sync.h"
#include "offline/local_catalogue.h"
#include "offline/offline_link.h"
#include "offline/offline_queue.h"
#include "server_process.h"
#include "serverlink/orvo_client_stub.h"
#include "serverlink/picture_chunk.h"
#include "shop/item_store.h"
#include "shop_fixture.h"

namespace orvo::testing {
namespace {

class ButtonPages : public ShopFixture {
 protected:
  void SetUp() override {
    ShopFixture::SetUp();
    if (IsSkipped()) return;
    // 21 items of category 2: two whole pages and one short, with both kinds of picture.
    for (int n = 1000; n < 1021; ++n) {
      put(n, "Button " + std::to_string(n), 2, n % 5 == 0, n % 3 == 0 ? n % 7 + 1 : 0);
    }
    put(1500, std::string(45, 'L'), 5);                    // cut to the caption's 39 characters
    put(1501, "Cr\xc3\xa8me br\xc3\xbbl\xc3\xa9\x65", 5);  // Windows-1252 on the button
    put(1502, "Last of five", 5, true, 3);
    put(1600, "Alone in 17", 17);
    shop_.reset();  // the server process owns the database from here
    server_ = std::make_unique<ServerProcess>(db_);
    ASSERT_NE(server_->port(), 0);
    ASSERT_TRUE(link_.bind(server_->address()).ok());
    auto local = LocalCatalogue::Open(std::filesystem::path(dir_) / kLocalCatalogueFile);
    ASSERT_TRUE(local.ok()) << local.status().message();
    local_ = std::move(*local);
    sync();
  }
  void TearDown() override {
    server_.reset();
    ShopFixture::TearDown();
  }
  void put(std::int64_t number, const std::string& description, int category,
           bool ownPicture = false, int stockPicture = 0) {
    auto c = Connection::open(db_, SqliteDb::Mode::kReadWrite);
    ASSERT_TRUE(c.ok());
    ItemRow row;
    row.number = number;
    row.description = description;
    row.orderCode = "B" + std::to_string(number);
    row.category = category;
    row.ownPicture = ownPicture;
    row.stockPicture = stockPicture;
    row.retailPrice = 2.5;
    ASSERT_TRUE(UpsertItem(*c, row).ok());
  }
  void sync() {
    auto r = SyncCatalogue(link_, *local_, {std::filesystem::path(dir_) / "orvc.key", {}});
    ASSERT_TRUE(r.ok()) << r.status().message();
  }
  // Asks the server and the copy the same page; they must answer the same bytes. Returns the
  // server's answer.
  ButtonPage same(const ButtonPage& asked, bool first) {
    ButtonPage theirs = asked, mine = asked;
    EXPECT_TRUE((first ? link_.firstButtonPage(theirs) : link_.nextButtonPage(theirs)).ok());
    const Status s = first ? local_->firstButtonPage(mine) : local_->nextButtonPage(mine);
    EXPECT_TRUE(s.ok()) << s.message();
    const std::int64_t position = asked.position, shown = theirs.itemNumbers[0];
    EXPECT_EQ(std::memcmp(&theirs, &mine, sizeof theirs), 0)
        << "category " << asked.category << " direction " << asked.direction << " position "
        << position << " (server's first button " << shown << ")";
    return theirs;
  }
  // Every page of `category` forwards to the end, then back to the first; returns how many
  // pages had items.
  int walk(int category) {
    ButtonPage page{};
    page.category = category;
    page = same(page, true);
    int pages = page.itemNumbers[0] != 0 ? 1 : 0;
    for (int step = 0; step < 200; ++step) {
      ButtonPage ask = page;
      ask.direction = ButtonPage::kDirectionNext;
      const ButtonPage next = same(ask, false);
      if (next.itemNumbers[0] == 0) break;
      page = next;
      ++pages;
    }
    for (int step = 0; step < 200; ++step) {
      const std::int64_t at = page.position;
      ButtonPage ask = page;
      ask.direction = ButtonPage::kDirectionPrevious;
      page = same(ask, false);
      if (page.itemNumbers[0] == 0 || page.position == at) break;
    }
    return pages;
  }

  std::unique_ptr<ServerProcess> server_;
  OrvoClientStub link_;
  std::unique_ptr<LocalCatalogue> local_;
};

TEST_F(ButtonPages, EveryPageOfEveryCategoryIsTheServersOwn) {
  for (int category = -1; category <= 19; ++category) {
    SCOPED_TRACE("category " + std::to_string(category));
    const int pages = walk(category);
    // The walk must have gone through pages, not compared empty answers only.
    if (category == 2) {
      EXPECT_EQ(pages, 3);
    } else if (category == 5 || category == 17) {
      EXPECT_GE(pages, 1);
    } else if (category == 18) {
      EXPECT_GT(pages, 3);
    } else if (category < 0 || category > 18) {
      EXPECT_EQ(pages, 0);
    }
  }
  // Positions the till never sends but a damaged record might: mid-page, before the first,
  // past the last, negative; a direction that is neither.
  const struct {
    int category, direction;
    std::int64_t position;
  } odd[] = {
      {2, ButtonPage::kDirectionNext, 1003},
      {2, ButtonPage::kDirectionPrevious, 1003},
      {2, ButtonPage::kDirectionPrevious, 1012},
      {2, ButtonPage::kDirectionNext, 0},
      {2, ButtonPage::kDirectionPrevious, 0},
      {2, ButtonPage::kDirectionNext, 999999},
      {2, ButtonPage::kDirectionPrevious, 999999},
      {2, ButtonPage::kDirectionNext, -5},
      {2, 1, 1008},
      {18, ButtonPage::kDirectionPrevious, 1600},
      {18, ButtonPage::kDirectionNext, 1500},
      {19, ButtonPage::kDirectionNext, 1000},
  };
  for (const auto& q : odd) {
    ButtonPage ask{};
    ask.category = q.category;
    ask.direction = q.direction;
    ask.position = q.position;
    same(ask, false);
  }
}

TEST_F(ButtonPages, APassBringsThePagesChanges) {
  put(1000, "Moved to five", 5);  // out of 2, into 5
  put(1030, "New with picture", 2, true);
  {
    auto c = Connection::open(db_, SqliteDb::Mode::kReadWrite);
    ASSERT_TRUE(c->db().exec("DELETE FROM items WHERE number IN (1010, 1600)").ok());
  }
  sync();
  for (int category : {2, 5, 17, 18}) {
    SCOPED_TRACE("category " + std::to_string(category));
    walk(category);
  }
}

TEST_F(ButtonPages, WithTheServerKilledTheOfflineLinkAnswersFromTheCopy) {
  ButtonPage first{};
  first.category = 2;
  ASSERT_TRUE(link_.firstButtonPage(first).ok());
  ButtonPage second = first;
  second.direction = ButtonPage::kDirectionNext;
  ASSERT_TRUE(link_.nextButtonPage(second).ok());

  auto queue = OfflineQueue::Open(std::filesystem::path(dir_) / "offline-queue");
  ASSERT_TRUE(queue.ok()) << queue.status().message();
  OrvoClientStub till;
  ASSERT_TRUE(till.bind(server_->address()).ok());
  OfflineLink offline(till, *local_, **queue);
  server_->stop(SIGKILL);

  ButtonPage page{};
  page.category = 2;
  ASSERT_TRUE(offline.firstButtonPage(page).ok());  // the call that finds the server away
  EXPECT_TRUE(offline.offline());
  EXPECT_EQ(std::memcmp(&page, &first, sizeof page), 0);
  page.direction = ButtonPage::kDirectionNext;
  ASSERT_TRUE(offline.nextButtonPage(page).ok());
  EXPECT_EQ(std::memcmp(&page, &second, sizeof page), 0);

  // The pictures those buttons name are not to be had: the till keeps the ones it has.
  PictureChunk chunk{};
  std::snprintf(chunk.fileName, sizeof chunk.fileName, "m1000.bmp");
  chunk.offsetOrSize = 0;
  ASSERT_TRUE(offline.pictureChunk(chunk).ok());
  EXPECT_EQ(+chunk.offsetOrSize, 0);
}

// A copy made before the pages were answered from it has no category column: opened, it gets
// one filled from its records, and answers the pages without a pass.
TEST_F(ButtonPages, ACopyFromBeforeGetsItsCategoriesFromItsRecords) {
  const std::string file = (std::filesystem::path(dir_) / kLocalCatalogueFile).string();
  local_.reset();
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db,
                           "DROP INDEX catalogue_items_by_category;"
                           "ALTER TABLE catalogue_items DROP COLUMN category",
                           nullptr, nullptr, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(db);
    sqlite3_close(db);
  }
  auto local = LocalCatalogue::Open(file);
  ASSERT_TRUE(local.ok()) << local.status().message();
  local_ = std::move(*local);
  for (int category : {2, 5, 18}) {
    SCOPED_TRACE("category " + std::to_string(category));
    EXPECT_GE(walk(category), 1);
  }
}

}  // namespace
}  // namespace orvo::testing
