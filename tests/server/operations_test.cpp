// The eleven operations against a temporary shop database.
#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "service/shop_server.h"
#include "shop/customer_store.h"
#include "shop/item_store.h"
#include "shop/transaction_store.h"
#include "shop_fixture.h"

namespace orvo::testing {
namespace {

class Operations : public ShopFixture {
 protected:
  std::int64_t lookupItem(std::int64_t key, const std::string& text) {
    ItemLookupRequest req{};
    req.key = key;
    WriteText(req.text, text);
    auto r = shop_->itemLookup(req);
    EXPECT_TRUE(r.ok()) << r.status().message();
    return r.ok() ? r->number : -1;
  }
  std::int64_t lookupCustomer(std::int64_t start, const std::string& key) {
    CustomerLookupRequest req{};
    req.start = start;
    WriteText(req.key, key);
    auto r = shop_->customerLookup(req);
    EXPECT_TRUE(r.ok());
    return r.ok() ? r->number : -1;
  }
  std::int64_t stock(std::int64_t item) {
    auto c = Connection::open(db_, SqliteDb::Mode::kReadWrite);
    auto s = ItemStock(*c, item);
    return s.ok() && *s ? **s : -999;
  }
  CustomerRow customer(std::int64_t n) {
    auto c = Connection::open(db_, SqliteDb::Mode::kReadWrite);
    auto row = CustomerByNumber(*c, n);
    return row.ok() && *row ? **row : CustomerRow{};
  }
  std::size_t transactionCount() {
    auto c = Connection::open(db_, SqliteDb::Mode::kReadWrite);
    auto rows = RecentTransactions(*c, 0, false);
    return rows.ok() ? rows->size() : 0;
  }
};

TEST_F(Operations, ItemLookupFormsAndWalkThroughToTheEnd) {
  EXPECT_EQ(lookupItem(-1, "4"), 4);
  EXPECT_EQ(lookupItem(-1, "999"), 0);
  EXPECT_EQ(lookupItem(0, "code-5"), 5);  // the order code, case-insensitive
  EXPECT_EQ(lookupItem(0, "CODE-5"), 5);
  EXPECT_EQ(lookupItem(0, "NOPE"), 0);
  // A scanned barcode: no order code, but an SKU equal to the text (case-insensitive).
  EXPECT_EQ(lookupItem(0, "5000004"), 4);
  EXPECT_EQ(lookupItem(0, "ban"), 4);
  EXPECT_EQ(lookupItem(0, "500000"), 0);  // a part of an SKU is not a barcode
  EXPECT_EQ(lookupItem(0, "AN"), 0);
  EXPECT_EQ(lookupItem(-1, "zzz"), 0);
  // A key whose leading decimal number (blanks and a sign allowed) is 1 to 10^17 asks for
  // that item, as a customer key does; anything else is a description.
  const struct {
    const char* key;
    std::int64_t item;
  } numberKeys[] = {
      {" 4", 4}, {"4abc", 4}, {"\t+4", 4}, {"4 apples", 4}, {"04", 4},
      {"-4", 0}, {"0", 0},    {" ", 0},    {"999x", 0},     {"100000000000000001", 0},
  };
  for (const auto& k : numberKeys) EXPECT_EQ(lookupItem(-1, k.key), k.item) << k.key;

  struct Walk {
    bool sku;
    const char* text;
    std::vector<std::int64_t> expected;
  };
  const Walk walks[] = {
      {false, "app", {12, 1, 2}},  // description prefix, case-insensitive, by description
      {false, "Apple J", {1}},
      {true, "-0", {1, 2, 12}},  // SKU contains, by item number
      {true, "a", {1, 2, 4, 12, 13, 14, 15, 19, 21}},
  };
  for (const Walk& w : walks) {
    std::vector<std::int64_t> got;
    std::int64_t n = lookupItem(w.sku ? -2 : -1, w.text);
    while (n > 0 && got.size() < 50) {
      got.push_back(n);
      n = lookupItem(w.sku ? -(n + 2) : n, w.text);
    }
    EXPECT_EQ(got, w.expected) << w.text;
    EXPECT_EQ(n, 0) << w.text;
  }
}

// The steps of a walk are read ahead ("app": 12, 1, 2); a sale of the row kept for the next
// step, or an edit of it by another connection, still shows in that step.
TEST_F(Operations, AWalkSeesWhatChangedBetweenItsSteps) {
  auto step = [this](std::int64_t key) {
    ItemLookupRequest req{};
    req.key = key;
    WriteText(req.text, "app");
    auto r = shop_->itemLookup(req);
    EXPECT_TRUE(r.ok());
    return r.ok() ? *r : ItemRecord{};
  };
  // The second step is a walk under way: item 2 is read with it, for the step after 1.
  auto walkToOne = [&] {
    ASSERT_EQ(step(-1).number, 12);
    ASSERT_EQ(step(12).number, 1);
  };
  walkToOne();
  const std::int64_t before = stock(2);
  ASSERT_GE(shop_->commitSale(*Sale({2, 2}), {}), 21);
  const ItemRecord two = step(1);
  EXPECT_EQ(two.number, 2);
  EXPECT_EQ(+two.inStock, before - 2);

  // Item 2 is renamed by another connection (the back office, an import) mid-walk.
  walkToOne();
  {
    auto c = Connection::open(db_, SqliteDb::Mode::kReadWrite);
    ASSERT_TRUE(c.ok());
    auto row = ItemByNumber(*c, 2);
    ASSERT_TRUE(row.ok() && *row);
    (*row)->description = "Pear pie";
    ASSERT_TRUE(UpsertItem(*c, **row).ok());
  }
  std::this_thread::sleep_for(2 * WalkAhead::kMaxAge);
  EXPECT_EQ(step(1).number, 0);
}

TEST_F(Operations, ItemRecordCarriesTheItem) {
  ItemLookupRequest req{};
  req.key = -1;
  WriteText(req.text, "2");
  auto r = shop_->itemLookup(req);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(ReadText(r->description), "apple pie");
  EXPECT_EQ(ReadText(r->sku[0]), "AP-002");
  EXPECT_FLOAT_EQ(+r->retailPrice, 2.5f);
  EXPECT_EQ(+r->inStock, 10);
  EXPECT_EQ(+r->displayCategory, 3);
  EXPECT_EQ(+r->ownPicture, 1);
  EXPECT_EQ(+r->stockPicture, 2);
}

TEST_F(Operations, CustomerLookupByNumberAndNameWalk) {
  EXPECT_EQ(lookupCustomer(-1, "5"), 5);
  EXPECT_EQ(lookupCustomer(-1, "4"), 0);
  // As the till reads a key: a leading number from 1 to 10^17 is a number.
  EXPECT_EQ(lookupCustomer(-1, "5abc"), 5);
  EXPECT_EQ(lookupCustomer(-1, " +3"), 3);
  EXPECT_EQ(lookupCustomer(-1, "-5"), 0);  // a name search: no name holds "-5"
  EXPECT_EQ(lookupCustomer(5, "5"), 0);    // a number has no next match
  std::vector<std::int64_t> got;
  for (std::int64_t n = lookupCustomer(-1, "smith"); n > 0 && got.size() < 10;
       n = lookupCustomer(n, "smith")) {
    got.push_back(n);
  }
  EXPECT_EQ(got,
            (std::vector<std::int64_t>{5, 1, 2}));  // by name: BLACKSMITH, SMITH JOHN, SMITHERS
  EXPECT_EQ(lookupCustomer(-1, "NOBODY"), 0);
}

TEST_F(Operations, ParametersFromTheDatabase) {
  ASSERT_TRUE(SetSetting(db_, "heading1", "Corner Shop").ok());
  ASSERT_TRUE(SetSetting(db_, "tax1_rate", "2000").ok());
  EXPECT_FALSE(SetSetting(db_, "tax1_rate", "lots").ok());
  EXPECT_FALSE(SetSetting(db_, "no_such_setting", "1").ok());
  auto p = shop_->getParameters();
  ASSERT_TRUE(p.ok());
  EXPECT_EQ(ReadText(p->headingLines[0]), "Corner Shop");
  EXPECT_EQ(ReadText(p->headingLines[1]), "Local");
  EXPECT_EQ(p->option(kOptTax1Rate), 2000);
  EXPECT_EQ(p->option(kOptTax1Charged), 2);
  EXPECT_EQ(std::string(p->categoryCode(0), 3), "ALC");
  EXPECT_EQ(std::string(p->categoryCode(17), 3), "WIN");
  EXPECT_EQ(p->termsDiscountCode(8), 8);
  EXPECT_EQ(p->termsCreditCode(8), 8);
  EXPECT_EQ(ReadText(p->operatorNames[0]), "Administrator");
  EXPECT_EQ(ReadText(p->passwords[1]), "1234");
  EXPECT_EQ(ReadText(p->passwords[3]), "987654321");
  EXPECT_EQ(+p->logonListAndFont[0], 0);
  EXPECT_EQ(+p->logonListAndFont[2], 0);
  // An operator that does not exist is left out of the list and cannot be matched.
  EXPECT_NE(+p->logonListAndFont[1], 0);
  EXPECT_EQ(ReadText(p->passwords[2]), "-");
  EXPECT_EQ(+p->nextTransactionNumber, 1);
  EXPECT_EQ(shop_->commitSale(*Sale({4})), 1 + 21);
  EXPECT_EQ(shop_->getParameters()->nextTransactionNumber, 2);
}

TEST_F(Operations, NextCustomerNumberIsReserved) {
  auto a = shop_->nextCustomerNumber();
  auto b = shop_->nextCustomerNumber();
  ASSERT_TRUE(a.ok() && b.ok());
  EXPECT_STREQ(a->data(), "6");
  EXPECT_STREQ(b->data(), "7");
  CustomerRecord rec = NewCustomerRecord(20);
  EXPECT_EQ(shop_->addCustomer(rec), 0);
  EXPECT_STREQ(shop_->nextCustomerNumber()->data(), "21");
}

// Once the top number 10^17 is taken, the proposal is a free number below it, never "0".
TEST_F(Operations, NextCustomerNumberFindsAFreeOneBelowTheTop) {
  constexpr std::int64_t kTop = CustomerRecord::kMaxNumber;
  struct Step {
    std::vector<std::int64_t> add;  // customers added first
    std::int64_t proposed;
  } steps[] = {
      {{kTop - 2}, kTop - 1},
      {{kTop - 1, kTop}, 4},  // nothing free above the last proposal: the first gap from 1
      {{}, 6},                // on from the last proposal, past customer 5
      {{7}, 8},
  };
  for (const Step& step : steps) {
    for (std::int64_t n : step.add) {
      CustomerRecord rec = NewCustomerRecord(n);
      ASSERT_EQ(shop_->addCustomer(rec), 0) << n;
    }
    auto next = shop_->nextCustomerNumber();
    ASSERT_TRUE(next.ok());
    EXPECT_EQ(std::string(next->data()), std::to_string(step.proposed));
  }
}

TEST_F(Operations, PictureChunksBySize) {
  writePicture("zero.bmp", 0);
  writePicture("two.bmp", 2000);
  writePicture("twoone.bmp", 2001);
  PictureChunk c{};
  auto ask = [&](const std::string& name, std::int32_t offset) {
    std::memset(&c, 0, sizeof c);
    WriteText(c.fileName, name);
    c.offsetOrSize = offset;
    EXPECT_TRUE(shop_->pictureChunk(c).ok());
    return c.offsetOrSize;
  };
  EXPECT_EQ(ask("zero.bmp", 0), 0);
  EXPECT_EQ(ask("missing.bmp", 0), 0);
  EXPECT_EQ(ask("two.bmp", 0), 2000);
  EXPECT_EQ(+c.data[1999], static_cast<std::uint8_t>(1999 * 7 + 3));
  EXPECT_EQ(ask("two.bmp", 2000), 0);
  EXPECT_EQ(ask("twoone.bmp", 0), 2001);
  EXPECT_EQ(+c.data[0], 3);
  EXPECT_NE(ask("twoone.bmp", 2000), 0);
  EXPECT_EQ(+c.data[0], static_cast<std::uint8_t>(2000 * 7 + 3));
  EXPECT_EQ(+c.data[1], 0);
  EXPECT_EQ(ask("twoone.bmp", 4000), 0);
  EXPECT_EQ(ask("twoone.bmp", -5), 0);
  for (const char* bad :
       {"../shop.db", "pictures/two.bmp", "C:two.bmp", "..\\shop.db", "", ".hidden", ".."}) {
    EXPECT_EQ(ask(bad, 0), 0) << bad;
  }
  std::memset(&c, 'x', sizeof c.fileName);  // no NUL within the field
  c.offsetOrSize = 0;
  EXPECT_TRUE(shop_->pictureChunk(c).ok());
  EXPECT_EQ(+c.offsetOrSize, 0);
}

TEST_F(Operations, ButtonPagesBackAndForth) {
  ButtonPage page{};
  auto items = [&page] {
    std::vector<std::int64_t> v;
    for (int i = 0; i < 8 && page.itemNumbers[i]; ++i) v.push_back(page.itemNumbers[i]);
    return v;
  };
  auto turn = [&](int direction) {
    page.direction = direction;
    EXPECT_TRUE(shop_->nextButtonPage(page).ok());
    return items();
  };
  page.category = 3;
  page.direction = 2;
  ASSERT_TRUE(shop_->firstButtonPage(page).ok());
  EXPECT_EQ(items(), (std::vector<std::int64_t>{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(+page.direction, 2);  // as sent
  EXPECT_EQ(ReadText(page.texts[0]), "Apple Juice");
  EXPECT_EQ(ReadText(page.texts[8]), "STOCK1.bmp");
  EXPECT_EQ(ReadText(page.texts[9]), "m2.bmp");
  EXPECT_EQ(ReadText(page.texts[10]), "");
  EXPECT_EQ(turn(0), (std::vector<std::int64_t>{9, 10, 11, 12}));
  EXPECT_TRUE(turn(0).empty());  // past the end: no such page
  EXPECT_EQ(turn(0), std::vector<std::int64_t>{});
  EXPECT_EQ(turn(2), (std::vector<std::int64_t>{1, 2, 3, 4, 5, 6, 7,
                                                8}));  // still after the last page shown
  EXPECT_TRUE(turn(2).empty());
  EXPECT_EQ(turn(0), (std::vector<std::int64_t>{9, 10, 11, 12}));

  page = {};
  page.category = 18;
  ASSERT_TRUE(shop_->firstButtonPage(page).ok());
  EXPECT_EQ(turn(0), (std::vector<std::int64_t>{9, 10, 11, 12, 13, 14, 15, 16}));
  EXPECT_EQ(turn(0), (std::vector<std::int64_t>{17, 18, 19, 20, 21}));
  EXPECT_EQ(turn(2), (std::vector<std::int64_t>{9, 10, 11, 12, 13, 14, 15, 16}));

  for (int category : {7, 19, -1}) {
    page = {};
    page.category = category;
    ASSERT_TRUE(shop_->firstButtonPage(page).ok());
    EXPECT_TRUE(items().empty()) << category;
  }
}

}  // namespace
}  // namespace orvo::testing
