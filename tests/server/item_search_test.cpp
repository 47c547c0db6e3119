// The back office's item search on either database: any part of a description or SKU, the
// item's number, the count of every match, pages, orders and the category filter; and the
// description index kept right by single writes and by a bulk load.
#include "shop/item_search.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "pg_test_server.h"
#include "shop/item_store.h"
#include "store/connection.h"

namespace orvo {
namespace {

using Numbers = std::vector<std::int64_t>;

class ItemSearch : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("orvo-search-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
    target_ = (dir_ / "shop.db").string();
    if (testing::PostgresBackend()) {
      testing::PgTestServer& pg = testing::PgTestServer::Get();
      if (!pg.up()) GTEST_SKIP() << pg.why();
      target_ = pg.createDatabase();
      ASSERT_FALSE(target_.empty());
    }
    auto c = Connection::open(target_, SqliteDb::Mode::kCreate);
    ASSERT_TRUE(c.ok()) << c.status().message();
    db_ = std::make_unique<Connection>(std::move(c).value());
    Put(1, "Baked Beans 415g", "5000157024671", 3, 0.89, 12);
    Put(2, "Garden peas", "5000157000002", 3, 0.75, 3);
    Put(3, "Jelly beans bag", "BAG-77", 5, 1.99, 40);
    Put(415, "Tea bags 80", "", 5, 2.49, 0);
    Put(5, "Caf\xC3\xA9 cr\xC3\xA8me", "", 7, 3.10, 7);
  }
  void TearDown() override {
    db_.reset();
    if (testing::PostgresBackend() && !target_.empty())
      testing::PgTestServer::Get().dropDatabase(target_);
    std::filesystem::remove_all(dir_);
  }
  void Put(std::int64_t n, const std::string& description, const std::string& sku, int category,
           double price, std::int64_t stock) {
    ItemRow r;
    r.number = n;
    r.description = description;
    r.sku[1] = sku;  // any of the four
    r.category = category;
    r.retailPrice = price;
    r.stock = stock;
    ASSERT_TRUE(UpsertItem(*db_, r).ok());
  }
  std::vector<std::int64_t> Find(const ItemQuery& q, std::int64_t* total = nullptr) {
    auto page = SearchItems(*db_, q);
    EXPECT_TRUE(page.ok()) << page.status().message();
    std::vector<std::int64_t> out;
    if (!page.ok()) return out;
    for (const ItemRow& r : page->items) out.push_back(r.number);
    if (total) *total = page->total;
    return out;
  }
  std::filesystem::path dir_;
  std::string target_;
  std::unique_ptr<Connection> db_;
};

TEST_F(ItemSearch, FindsAnyPartOfTheDescriptionSkuOrTheNumber) {
  struct Case {
    const char* text;
    int category;
    Numbers found;
  };
  const Case cases[] = {
      {"beans", -1, {1, 3}},       // the middle of a description, any case
      {"BEANS 415", -1, {1}},      //
      {"415", -1, {1, 415}},       // a description's text and an item's number
      {"0157024", -1, {1}},        // part of a barcode
      {"bag", -1, {3, 415}},       // a description and an SKU
      {"ea", -1, {1, 2, 3, 415}},  // too short for the index: every item looked at
      {"5", -1, {1, 2, 5}},        // the number 5, and texts holding a 5
      {"CR\xC3\x88ME", -1, {5}},   // a Windows-1252 letter folded as the tills fold it
      {"beans", 5, {3}},           // within a category
      {"", 5, {3, 415}},           //
      {"no such thing", -1, {}},   //
      {"%", -1, {}},               // no pattern syntax
      {"\"bag", -1, {}},           // nor query syntax
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ItemQuery q;
    q.text = c.text;
    q.category = c.category;
    std::int64_t total = -1;
    EXPECT_EQ(Find(q, &total), c.found);
    EXPECT_EQ(total, static_cast<std::int64_t>(c.found.size()));
  }
}

TEST_F(ItemSearch, CountsEveryMatchAndPagesThroughThemInEachOrder) {
  for (int n = 100; n < 220; ++n) Put(n, "Tin " + std::to_string(n), "", 2, 1.0 + n % 7, 220 - n);
  ItemQuery q;
  q.text = "tin";
  q.limit = 50;
  std::int64_t total = 0;
  Numbers seen;
  for (q.offset = 0; q.offset < 200; q.offset += 50) {
    const Numbers page = Find(q, &total);
    seen.insert(seen.end(), page.begin(), page.end());
  }
  EXPECT_EQ(total, 120);
  ASSERT_EQ(seen.size(), 120u);  // no cap at the first page
  EXPECT_EQ(seen.front(), 100);
  EXPECT_EQ(seen.back(), 219);

  q.offset = 0;
  q.limit = 3;
  q.order = ItemOrder::kStock;
  EXPECT_EQ(Find(q), (Numbers{219, 218, 217}));
  q.order = ItemOrder::kPrice;
  q.descending = true;
  EXPECT_EQ(Find(q), (Numbers{216, 209, 202}));  // 7.00 each, highest numbers first
  q.text.clear();
  q.order = ItemOrder::kDescription;
  q.descending = false;
  EXPECT_EQ(Find(q), (Numbers{1, 5, 2}));  // Baked, Cafe, Garden
}

TEST_F(ItemSearch, ADescriptionChangedOrReplacedInBulkIsFoundByItsNewText) {
  Put(2, "Frozen sweetcorn", "5000157000002", 3, 0.75, 3);
  ItemQuery q;
  q.text = "peas";
  EXPECT_TRUE(Find(q).empty());
  q.text = "sweetcorn";
  EXPECT_EQ(Find(q), Numbers{2});
  {
    Transaction txn(db_->db());
    ASSERT_TRUE(txn.begin().ok());
    auto load = ItemBulkLoad::Begin(*db_);
    ASSERT_TRUE(load.ok()) << load.status().message();
    ItemRow r;
    r.number = 3;
    r.description = "Liquorice allsorts";
    ASSERT_TRUE(load->put(r).ok());
    r.number = 900;
    r.description = "Jelly babies";
    ASSERT_TRUE(load->put(r).ok());
    ASSERT_TRUE(load->finish().ok());
    ASSERT_TRUE(txn.commit().ok());
  }
  q.text = "jelly";
  EXPECT_EQ(Find(q), Numbers{900});
  q.text = "allsorts";
  EXPECT_EQ(Find(q), Numbers{3});
}

}  // namespace
}  // namespace orvo
