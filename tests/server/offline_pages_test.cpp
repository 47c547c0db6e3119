// The back office's offline sales over real HTTPS: forwarded sales found by till and offline
// number, the items they took below zero, a sale's prices beside today's, and each till's
// waiting sales on the Tills page.
#include <httplib.h>

#include <algorithm>
#include <ctime>

#include "admin/shop_tls.h"
#include "serverlink/forwarded_sale.h"
#include "service/forwarded_sales.h"
#include "shop/item_store.h"
#include "shop_fixture.h"
#include "web/accounts.h"
#include "web/back_office.h"
#include "web/offline_views.h"
#include "web_sign_in.h"

namespace orvo::testing {
namespace {

// A fixed sale time in UTC seconds, so that the time text expected on a page can be worked out in
// the test instead of depending on when it runs.
constexpr std::int64_t kSoldAt = 1'796'000'000;

// The memset leaves zero in every field that is not set here, so the sale reports nothing waiting
// unless the test fills in waitingAfter and oldestWaiting itself. Each offline number is sold one
// minute after the one before: number 2 gets kSoldAt + 120.
std::unique_ptr<ForwardedSale> Forward(const TransactionRecord& rec, std::int32_t offlineNumber) {
  auto f = std::make_unique<ForwardedSale>();
  std::memset(f.get(), 0, sizeof *f);
  f->offlineNumber = offlineNumber;
  f->soldAt = kSoldAt + offlineNumber * 60;
  f->transaction = rec;
  return f;
}

// Runs a real back office on the fixture's shop database. The tests put sales in through shop_ and
// read them back as pages through client_, so the database is what joins the two sides.
class OfflinePages : public ShopFixture {
 protected:
  void SetUp() override {
    ShopFixture::SetUp();
    // A failed assertion or a skip in the base SetUp returns only from that function, so it has to
    // be looked for here before the shop is used.
    if (HasFailure() || IsSkipped()) return;
    ASSERT_TRUE(CreateShopTls(db_).ok());
    ASSERT_TRUE(EnrolTill(db_, "front", dir_ + "/front").ok());
    {
      // This connection is closed at the end of the block, before the back office is started on
      // the same database.
      auto c = Connection::open(db_, SqliteDb::Mode::kReadWrite);
      ASSERT_TRUE(c.ok());
      ASSERT_TRUE(web::AddWebUser(*c, "owner", "right-password-1", web::Role::kOwner).ok());
      ASSERT_TRUE(web::AddWebUser(*c, "manager", "right-password-2", web::Role::kManager).ok());
      ASSERT_TRUE(web::AddWebUser(*c, "clerk", "right-password-3", web::Role::kClerk).ok());
    }
    web::BackOfficeOptions o;
    o.database = db_;
    auto office = web::BackOffice::Start(o);
    ASSERT_TRUE(office.ok()) << office.status().message();
    office_ = std::move(*office);
    client_ = std::make_unique<httplib::SSLClient>("127.0.0.1", office_->port());
    // The certificate was made for this temporary shop, so the client knows no authority that
    // could vouch for it.
    client_->enable_server_certificate_verification(false);
  }
  void TearDown() override {
    // The client goes before the server it talks to, and both go before the base class takes down
    // the shop. Resetting an empty pointer does nothing, so this also works when SetUp stopped
    // early.
    client_.reset();
    office_.reset();
    ShopFixture::TearDown();
  }
  // Signs in anew for each request and passes the session on as a cookie, so one client can act
  // for different users within a test.
  httplib::Result getAs(const std::string& user, const std::string& password,
                        const std::string& path) {
    const std::string session = SignInSession(*client_, user, password);
    EXPECT_FALSE(session.empty());
    return client_->Get(path, httplib::Headers{{"Cookie", session}});
  }
  httplib::Result get(const std::string& path) {
    return getAs("manager", "right-password-2", path);
  }
  // A request that got no answer counts as a page without the part.
  static bool Has(const httplib::Result& page, const std::string& part) {
    return page && page->body.find(part) != std::string::npos;
  }

  std::unique_ptr<web::BackOffice> office_;
  std::unique_ptr<httplib::SSLClient> client_;
};

TEST_F(OfflinePages, ListFindsByTillAndOfflineNumberAndShowsWhatWentBelowZero) {
  // Two sales of the enrolled till, one of a plain link whose name needs escaping.
  ASSERT_EQ(shop_->forwardSale(*Forward(*Sale({21, 21}, "FRONT", 1, 60.0f), 1), {"front", "a:1"}),
            1 + answer::kNumberOffset);
  ASSERT_EQ(shop_->forwardSale(*Forward(*Sale({4}, "FRONT", 2, 0.2f), 2), {"front", "a:1"}),
            2 + answer::kNumberOffset);
  // This sale repeats offline number 2 under another till name, so a search by offline number
  // alone has to find two sales.
  ASSERT_EQ(shop_->forwardSale(*Forward(*Sale({4}, "<b>x", 1, 0.2f), 2), {{}, "b:2"}),
            3 + answer::kNumberOffset);
  // An ordinary sale takes server number 4 but is no offline sale: the page must count three and
  // never list it.
  ASSERT_EQ(shop_->commitSale(*Sale({5}, "FRONT", 3)), 4 + answer::kNumberOffset);
  shop_.reset();  // stock written

  auto all = get("/offline-sales");
  ASSERT_TRUE(all);
  ASSERT_EQ(all->status, 200) << all->body;
  EXPECT_TRUE(Has(all, "3 offline sales, newest first."));
  EXPECT_TRUE(Has(all, "&lt;b&gt;x")) << all->body;
  EXPECT_FALSE(Has(all, "<b>x"));
  EXPECT_TRUE(Has(all, "120.00"));
  // The first sale has offline number 1, so Forward dated it 60 seconds after kSoldAt.
  EXPECT_TRUE(Has(all, *UtcSecondsText(kSoldAt + 60)));
  // Ladder (item 21) had none: two went.
  EXPECT_TRUE(Has(all, "Items offline sales took below zero stock"));
  EXPECT_TRUE(Has(all, ">Ladder</td><td class=\"num\" data-label=\"Stock now\">-2</td>"))
      << all->body;

  // A sale in the list (not in the table of items below zero, which links its newest sale).
  auto listed = [](int n) {
    // The closing quote is part of the match, so sale 1 is not found in a link to a number that
    // merely begins with 1.
    return "data-label=\"Server number\"><a href=\"/offline-sales/sale?number=" +
           std::to_string(n) + "\"";
  };
  struct Case {
    const char* query;
    std::vector<int> shown;
  };
  // An empty till is no filter and shows all three sales.
  const Case cases[] = {
      {"?till=front", {1, 2}}, {"?offline=2", {2, 3}}, {"?till=front&offline=1", {1}},
      {"?till=nobody", {}},    {"?till=", {1, 2, 3}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.query);
    auto page = get(std::string("/offline-sales") + k.query);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    // Goes up to 4 so that the ordinary sale is checked to be absent under every filter.
    for (int n = 1; n <= 4; ++n) {
      const bool want = std::find(k.shown.begin(), k.shown.end(), n) != k.shown.end();
      EXPECT_EQ(Has(page, listed(n)), want) << "sale " << n;
    }
    if (k.shown.empty()) EXPECT_TRUE(Has(page, "No offline sale matches."));
  }
  auto bad = get("/offline-sales?offline=twelve");
  ASSERT_TRUE(bad);
  // An offline number that cannot be read gives a message and the whole list, not an empty one.
  EXPECT_TRUE(Has(bad, "The offline number must be a whole number"));
  EXPECT_TRUE(Has(bad, "3 offline sales"));

  // Managers and owners see them; a clerk does not.
  EXPECT_EQ(getAs("clerk", "right-password-3", "/offline-sales")->status, 403);
  EXPECT_EQ(getAs("owner", "right-password-1", "/offline-sales")->status, 200);
}

TEST_F(OfflinePages, ASaleShowsEachLinesPriceAsSoldBesideTheItemsPriceNow) {
  {
    auto c = Connection::open(db_, SqliteDb::Mode::kReadWrite);
    ASSERT_TRUE(c.ok());
    auto item = ItemByNumber(*c, 4);
    ASSERT_TRUE(item.ok() && *item);
    // The item goes up to 0.35 before the sale at 0.20 is forwarded, so the page can only get 0.20
    // from the stored sale and 0.35 from the item row.
    ItemRow dearer = **item;
    dearer.retailPrice = 0.35;
    ASSERT_TRUE(UpsertItem(*c, dearer).ok());
  }
  // Item 999 is not on file, yet the sale is stored. Offline number 7 differs from server number
  // 1, so the page cannot mix them up unnoticed.
  ASSERT_EQ(shop_->forwardSale(*Forward(*Sale({4, 999}, "FRONT", 1, 0.2f), 7), {"front", "a:1"}),
            1 + answer::kNumberOffset);
  auto page = get("/offline-sales/sale?number=1");
  ASSERT_TRUE(page);
  ASSERT_EQ(page->status, 200) << page->body;
  EXPECT_TRUE(Has(page, "Offline sale 1"));
  EXPECT_TRUE(Has(page, "Till front, offline number 7"));
  EXPECT_TRUE(Has(page, "data-label=\"Price as sold\">0.20<"));
  EXPECT_TRUE(Has(page, "data-label=\"Item's price now\">0.35<"));
  EXPECT_TRUE(Has(page, "no longer on file"));  // item 999

  // A number that was not given out, one that is not a number and none at all get the same answer.
  for (const char* missing :
       {"/offline-sales/sale?number=2", "/offline-sales/sale?number=x", "/offline-sales/sale"}) {
    auto none = get(missing);
    ASSERT_TRUE(none);
    EXPECT_EQ(none->status, 404) << missing;
    EXPECT_TRUE(Has(none, "There is no offline sale numbered")) << missing;
  }
}

TEST_F(OfflinePages, TheTillsPageShowsWhatEachTillStillHolds) {
  auto tills = getAs("owner", "right-password-1", "/tills");
  ASSERT_TRUE(tills);
  EXPECT_TRUE(Has(tills, "Waiting offline"));
  // The blank and the small letter keep the column heading "Waiting offline" from matching.
  EXPECT_FALSE(Has(tills, " waiting"));  // no till has said anything

  auto f = Forward(*Sale({1}, "FRONT", 1), 1);
  // What the till says it still holds once this sale has gone: four sales, the oldest sold an hour
  // after kSoldAt.
  f->waitingAfter = 4;
  f->oldestWaiting = kSoldAt + 3600;
  ASSERT_GE(shop_->forwardSale(*f, {"front", "a:1"}), answer::kNumberOffset);
  tills = getAs("owner", "right-password-1", "/tills");
  const TillWaiting told{4, kSoldAt + 3600, ""};
  // The text depends on the local time zone and today's date, so it is built by the page's own
  // function, whose wording is tested separately below.
  EXPECT_TRUE(Has(tills, web::WaitingText(told, std::time(nullptr)))) << tills->body;

  // The last one forwarded: nothing waits any more, and the till says nothing.
  auto last = Forward(*Sale({1}, "FRONT", 2), 2);
  ASSERT_GE(shop_->forwardSale(*last, {"front", "a:1"}), answer::kNumberOffset);
  tills = getAs("owner", "right-password-1", "/tills");
  EXPECT_FALSE(Has(tills, " waiting"));
}

TEST(WaitingText, CountAndTheOldestsLocalTimeWithItsDateWhenNotToday) {
  // Noon local time on 18 December 2026: tm_year counts from 1900 and tm_mon from 0, and -1 lets
  // mktime decide on summer time. Two hours and five minutes earlier is 09:55 on the same day,
  // while 24 hours earlier needs its date.
  std::tm noon{};
  noon.tm_year = 126;
  noon.tm_mon = 11;
  noon.tm_mday = 18;
  noon.tm_hour = 12;
  noon.tm_isdst = -1;
  const std::time_t now = std::mktime(&noon);
  struct Case {
    TillWaiting w;
    const char* text;
  };
  // A count of zero gives no text even when an oldest time is set, and an oldest time of zero
  // leaves just the count.
  const Case cases[] = {
      {{0, 0, ""}, ""},
      {{0, now - 60, ""}, ""},
      {{3, now - 2 * 3600 - 5 * 60, ""}, "3 waiting, oldest 09:55"},
      {{1, now - 24 * 3600, ""}, "1 waiting, oldest 2026-12-17 12:00"},
      {{2, 0, ""}, "2 waiting"},
  };
  for (const Case& c : cases) EXPECT_EQ(web::WaitingText(c.w, now), c.text) << c.text;
}

}  // namespace
}  // namespace orvo::testing
