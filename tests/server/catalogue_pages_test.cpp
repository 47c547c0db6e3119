// The catalogue pages and the operators' logon data that tills selling while the server is
// away are filled from: a full copy by number, then only what changed, each change once.
#include <map>
#include <set>

#include "serverlink/catalogue_page.h"
#include "shop/item_store.h"
#include "shop_fixture.h"

namespace orvo::testing {
namespace {

// Changes a shop's items directly in its database and reads them back through cataloguePage, the
// way a till's copy is filled. A full copy goes by item number, each page starting after the last
// number of the one before. Later changes go by a counter, which starts at the `latest` of the
// copy's first page and moves on with each page of changes. The tests check that the two together
// lose no item or change. The last test compares the operators' logon data with the parameters
// record.
class CataloguePages : public ShopFixture {
 protected:
  void put(std::int64_t number, const std::string& description, double price) {
    auto c = Connection::open(db_, SqliteDb::Mode::kReadWrite);
    ASSERT_TRUE(c.ok());
    ItemRow row;
    row.number = number;
    row.description = description;
    row.category = 2;
    row.retailPrice = price;
    ASSERT_TRUE(UpsertItem(*c, row).ok());
  }
  void remove(std::int64_t number) {
    auto c = Connection::open(db_, SqliteDb::Mode::kReadWrite);
    ASSERT_TRUE(c.ok());
    auto s = c->stmt("DELETE FROM items WHERE number = ?1");
    ASSERT_TRUE(s.ok());
    (*s)->bind(1, number);
    (*s)->step();
    ASSERT_TRUE((*s)->status().ok());
  }
  std::unique_ptr<CataloguePage> page(std::int64_t since, std::int64_t after) {
    auto p = std::make_unique<CataloguePage>();
    std::memset(p.get(), 0x5A, sizeof *p);  // what a careless caller leaves in the [out] part
    // Set after the memset, which would overwrite them.
    p->since = since;
    p->after = after;
    EXPECT_TRUE(shop_->cataloguePage(*p).ok());
    return p;
  }
  // The whole copy, page by page; the counter to go on from.
  std::int64_t fullCopy(std::vector<std::int64_t>& numbers, int& pages) {
    std::int64_t after = 0, latest = -1;
    for (pages = 1;; ++pages) {
      auto p = page(CataloguePage::kFullCopy, after);
      // The first page's counter is kept, so that a change made while later pages are read still
      // counts as new afterwards.
      if (latest < 0) latest = p->latest;
      for (int i = 0; i < p->count; ++i) {
        EXPECT_EQ(p->gone[i], 0);
        numbers.push_back(+p->items[i].number);
      }
      if (!p->more) break;
      // The last item gives the next key, so a page with `more` set has to hold at least one item.
      after = p->items[p->count - 1].number;
    }
    return latest;
  }
};

TEST_F(CataloguePages, FullCopyGivesEveryItemOnceInKeysetPages) {
  for (int n = 100; n < 170; ++n) put(n, "ITEM " + std::to_string(n), n / 10.0);
  auto c = Connection::open(db_, SqliteDb::Mode::kReadWrite);
  auto all = AllItems(*c);
  ASSERT_TRUE(all.ok());
  std::vector<std::int64_t> expected;
  for (const ItemRow& r : *all) expected.push_back(r.number);
  // Makes sure the copy needs at least three pages, so that going on from a middle page is tested
  // too.
  ASSERT_GT(expected.size(), 2u * CataloguePage::kItems);

  std::vector<std::int64_t> numbers;
  int pages = 0;
  fullCopy(numbers, pages);
  EXPECT_EQ(numbers, expected);
  // Rounded up: one item over two full pages makes three, while an exact multiple must not bring
  // an empty page at the end.
  EXPECT_EQ(pages, static_cast<int>((expected.size() + CataloguePage::kItems - 1) /
                                    CataloguePage::kItems));
  auto first = page(CataloguePage::kFullCopy, 0);
  EXPECT_STREQ(first->items[0].description, "Apple Juice");
  EXPECT_NEAR(first->items[0].retailPrice, 1.20, 1e-6);
  EXPECT_EQ(first->count, CataloguePage::kItems);
  EXPECT_EQ(+first->items[first->count - 1].number, expected[CataloguePage::kItems - 1]);
  EXPECT_EQ(page(CataloguePage::kFullCopy, expected.back())->count, 0);
}

TEST_F(CataloguePages, ChangesAfterTheCopyComeOnceEachInTheOrderMade) {
  std::vector<std::int64_t> numbers;
  int pages = 0;
  const std::int64_t latest = fullCopy(numbers, pages);
  EXPECT_EQ(page(latest, 0)->count, 0);  // nothing changed since

  put(2, "APPLE PIE LARGE", 3.75);
  put(500, "NEW LINE", 9.99);
  remove(3);
  put(2, "APPLE PIE XL", 4.25);  // a second change of one item comes once, as it is now
  auto p = page(latest, 0);
  // Four writes give three entries. Item 2 was changed first and last, and its place is that of
  // the last change, so the order is 500, 3, 2.
  ASSERT_EQ(p->count, 3) << latest << " " << p->latest;
  EXPECT_EQ(p->more, 0);
  EXPECT_EQ(+p->items[0].number, 500);
  EXPECT_EQ(p->gone[0], 0);
  EXPECT_EQ(+p->items[1].number, 3);
  // A deletion comes as an entry with the item's number and `gone` set, so that a till can learn
  // of it.
  EXPECT_EQ(p->gone[1], 1);
  EXPECT_EQ(+p->items[2].number, 2);
  EXPECT_STREQ(p->items[2].description, "APPLE PIE XL");
  EXPECT_NEAR(p->items[2].retailPrice, 4.25, 1e-6);
  EXPECT_EQ(page(p->latest, 0)->count, 0);

  // Many changes page by the counter and never repeat one.
  for (int n = 600; n < 680; ++n) put(n, "BULK", 1);
  std::set<std::int64_t> seen;
  int changes = 0;
  for (std::int64_t since = p->latest;;) {
    auto q = page(since, 0);
    for (int i = 0; i < q->count; ++i, ++changes) seen.insert(+q->items[i].number);
    // Each page must return the counter of its own last change; the shop's newest would skip what
    // is still to come.
    since = q->latest;
    if (!q->more) break;
  }
  // `changes` counts entries and `seen` different items: 80 in both for items 600 to 679 means
  // none was lost or repeated.
  EXPECT_EQ(changes, 80);
  EXPECT_EQ(seen.size(), 80u);
}

TEST_F(CataloguePages, AChangeDuringTheFullCopyComesWithTheChangesAfterIt) {
  for (int n = 100; n < 140; ++n) put(n, "ITEM", 1);
  auto first = page(CataloguePage::kFullCopy, 0);
  // Without a second page there would be no "during" to test.
  ASSERT_EQ(first->more, 1);
  put(1, "APPLE JUICE NEW", 1.30);  // already copied
  auto next = page(CataloguePage::kFullCopy, first->items[first->count - 1].number);
  EXPECT_EQ(next->more, 0);
  // Asks from the counter given before item 1 changed; one taken after the change would leave it
  // out.
  auto changed = page(first->latest, 0);
  ASSERT_EQ(changed->count, 1);
  EXPECT_STREQ(changed->items[0].description, "APPLE JUICE NEW");
}

TEST_F(CataloguePages, NegativeKeysGiveAnEmptyPage) {
  // First a negative counter, then a negative item number. Neither is an error: page() also
  // expects an ok status.
  EXPECT_EQ(page(-5, 0)->count, 0);
  EXPECT_EQ(page(CataloguePage::kFullCopy, -5)->count, 0);
}

TEST_F(CataloguePages, OperatorLogonIsWhatTheParametersRecordCarries) {
  auto logon = shop_->operatorLogon();
  ASSERT_TRUE(logon.ok());
  auto params = shop_->getParameters();
  ASSERT_TRUE(params.ok());
  EXPECT_STREQ(logon->names[0], "Administrator");
  EXPECT_STREQ(logon->names[2], "Alice");
  // Just the first four bytes are taken, so the comparison needs no terminator after the PIN.
  EXPECT_EQ(std::string(logon->passwords[1], 4), "1234");
  // memcmp covers the whole arrays, so the bytes after each text must agree as well.
  EXPECT_EQ(std::memcmp(logon->names, params->operatorNames, sizeof logon->names), 0);
  EXPECT_EQ(std::memcmp(logon->passwords, params->passwords, sizeof logon->passwords), 0);
  EXPECT_EQ(std::memcmp(logon->hidden, params->logonListAndFont, sizeof logon->hidden), 0);
  EXPECT_EQ(+logon->hidden[0], 0);   // operator 1 is listed
  // Index 0 is operator 1, so index 49 is operator 50.
  EXPECT_NE(+logon->hidden[49], 0);  // an undefined operator is not
}

}  // namespace
}  // namespace orvo::testing
