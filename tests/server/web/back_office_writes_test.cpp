// The back office is not a second writer of what the tills change: while tills sell an item
// and put sales on a customer's account, the owner saves that item and that customer again
// and again over HTTPS; every sale's stock move and balance stays, and every saved field too.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <map>
#include <regex>
#include <string>
#include <thread>

#include "admin/shop_tls.h"
#include "shop/customer_store.h"
#include "shop/item_store.h"
#include "shop/web_user_store.h"
#include "shop_fixture.h"
#include "web/accounts.h"
#include "web/back_office.h"
#include "web_sign_in.h"

namespace orvo::testing {
namespace {

constexpr char kPassword[] = "correct horse battery";

std::string Unescape(std::string s) {
  for (const auto& [from, to] : {std::pair<std::string, std::string>{"&quot;", "\""},
                                 {"&lt;", "<"},
                                 {"&gt;", ">"},
                                 {"&#39;", "'"},
                                 {"&amp;", "&"}}) {
    for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + 1))
      s.replace(at, from.size(), to);
  }
  return s;
}

// The fields of the page's form that posts to `action`, as a browser would send them.
httplib::Params FormFields(const std::string& page, const std::string& action) {
  httplib::Params out;
  const auto begin = page.find("action=\"" + action + "\"");
  if (begin == std::string::npos) return out;
  const std::string form = page.substr(begin, page.find("</form>", begin) - begin);
  static const std::regex input(
      R"re(<input type="(?:hidden|text)" name="([^"]+)" value="([^"]*)")re");
  for (auto it = std::sregex_iterator(form.begin(), form.end(), input);
       it != std::sregex_iterator(); ++it)
    out.emplace((*it)[1].str(), Unescape((*it)[2].str()));
  static const std::regex select(R"re(<select name="([^"]+)"[^>]*>([\s\S]*?)</select>)re");
  static const std::regex selected(R"re(<option value="([^"]*)" selected)re");
  for (auto it = std::sregex_iterator(form.begin(), form.end(), select);
       it != std::sregex_iterator(); ++it) {
    const std::string options = (*it)[2].str();
    std::smatch m;
    out.emplace((*it)[1].str(), std::regex_search(options, m, selected) ? m[1].str() : "0");
  }
  return out;
}

class BackOfficeWrites : public ShopFixture {
 protected:
  std::unique_ptr<httplib::SSLClient> signIn(std::uint16_t port) {
    auto client = std::make_unique<httplib::SSLClient>("127.0.0.1", port);
    client->enable_server_certificate_verification(false);
    const std::string session = SignInSession(*client, "owner", kPassword);
    if (session.empty()) return nullptr;
    client->set_default_headers({{"Cookie", session}});
    return client;
  }
};

TEST_F(BackOfficeWrites, TillsCommitWhileTheOwnerSavesItemsAndCustomersAndEveryUpdateStays) {
  ASSERT_TRUE(CreateShopTls(db_).ok());
  ASSERT_TRUE(ImportItemsCsv(
                  db_, "number,description,category,retail_price,stock\n30,Rice,3,1.00,1000000\n")
                  .ok());
  {
    auto c = Connection::open(db_, SqliteDb::Mode::kReadWrite);
    ASSERT_TRUE(c.ok());
    ASSERT_TRUE(web::AddWebUser(*c, "owner", kPassword).ok());
  }
  web::BackOfficeOptions options;
  options.database = db_;
  auto office = web::BackOffice::Start(options);
  ASSERT_TRUE(office.ok()) << office.status().message();
  auto client = signIn((*office)->port());
  ASSERT_TRUE(client);

  // A till sells item 30 on account of customer 1, one unit a sale, as fast as it can.
  std::atomic<bool> selling{true};
  std::atomic<int> sold{0};
  std::atomic<int> refused{0};
  std::thread till([&] {
    std::int64_t proposed = 1;
    while (selling) {
      auto sale = Sale({30}, "TILL1", proposed, 1.0f);
      sale->customerNumber = 1;
      WriteText(sale->paymentType, "Credit");
      sale->paidCash = 0;
      const std::int32_t r = shop_->commitSale(*sale);
      if (r < 21) {
        ++refused;
        break;
      }
      proposed = r - 20;
      ++sold;
      // A busy till, not a flood: the owner's saves get their turn at the write lock.
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  // Stops the till however this test ends.
  struct Stop {
    std::atomic<bool>& selling;
    std::thread& till;
    ~Stop() {
      selling = false;
      if (till.joinable()) till.join();
    }
  } stop{selling, till};
  // The owner saves the item's price and the customer's telephone, each time another value.
  int saves = 0;
  for (; saves < 20; ++saves) {
    auto item = client->Get("/items/edit?number=30");
    ASSERT_TRUE(item && item->status == 200);
    httplib::Params fields = FormFields(item->body, "/items/save");
    ASSERT_FALSE(fields.empty()) << item->body;
    fields.erase("retail_price");
    fields.emplace("retail_price", std::to_string(saves + 2) + ".00");
    auto saved = client->Post("/items/save", fields);
    ASSERT_TRUE(saved);
    EXPECT_TRUE(saved->status == 303 || saved->status == 409) << saved->body;

    auto customer = client->Get("/customers/edit?number=1");
    ASSERT_TRUE(customer && customer->status == 200);
    fields = FormFields(customer->body, "/customers/save");
    ASSERT_FALSE(fields.empty()) << customer->body;
    fields.erase("telephone");
    fields.emplace("telephone", "0100 " + std::to_string(saves));
    saved = client->Post("/customers/save", fields);
    ASSERT_TRUE(saved);
    EXPECT_TRUE(saved->status == 303 || saved->status == 409) << saved->body;
  }
  selling = false;
  till.join();
  ASSERT_GT(sold, 0);
  EXPECT_EQ(refused, 0);

  auto c = Connection::open(db_, SqliteDb::Mode::kReadWrite);
  ASSERT_TRUE(c.ok());
  auto item = ItemByNumber(*c, 30);
  ASSERT_TRUE(item.ok() && *item);
  EXPECT_EQ((*item)->stock, 1000000 - sold);
  auto customer = CustomerByNumber(*c, 1);
  ASSERT_TRUE(customer.ok() && *customer);
  EXPECT_DOUBLE_EQ((*customer)->balance, 100.0 + sold);
  EXPECT_EQ((*customer)->transactions, sold);
  EXPECT_DOUBLE_EQ((*customer)->totalPurchases, static_cast<double>(sold));
  // What the owner saved last stands (a save refused as a conflict keeps the one before).
  EXPECT_GE((*item)->retailPrice, saves);
  EXPECT_EQ((*customer)->telephone.rfind("0100 ", 0), 0u);
}

// The Import page: a file sets only its columns, a known item's stock only with the box
// ticked (an adjustment by the signed-in owner), and the change log says what changed.
TEST_F(BackOfficeWrites, TheImportPageSetsTheStockOfKnownItemsOnlyWhenTicked) {
  ASSERT_TRUE(CreateShopTls(db_).ok());
  {
    auto c = Connection::open(db_, SqliteDb::Mode::kReadWrite);
    ASSERT_TRUE(c.ok());
    ASSERT_TRUE(web::AddWebUser(*c, "owner", kPassword).ok());
  }
  ASSERT_GE(shop_->commitSale(*Sale({4, 4}, "TILL1", 1)), 21);
  web::BackOfficeOptions options;
  options.database = db_;
  auto office = web::BackOffice::Start(options);
  ASSERT_TRUE(office.ok()) << office.status().message();
  auto client = signIn((*office)->port());
  ASSERT_TRUE(client);
  auto stockOf4 = [this] {
    auto c = Connection::open(db_, SqliteDb::Mode::kReadWrite);
    auto row = ItemByNumber(*c, 4);
    return row.ok() && *row ? (*row)->stock : -999;
  };
  auto import = [&](bool setStock) -> std::string {
    auto page = client->Get("/items/import");
    if (!page) return "no page";
    const httplib::Params form = FormFields(page->body, "/items/import");
    httplib::MultipartFormDataItems parts = {
        {"csrf", form.count("csrf") ? form.find("csrf")->second : "", "", ""},
        {"file", "number,description,stock\n4,Banana,50\n", "items.csv", "text/csv"}};
    if (setStock) parts.push_back({"set_stock", "1", "", ""});
    auto started = client->Post("/items/import", parts);
    if (!started || started->status != 303) return "not started";
    const std::string job = started->get_header_value("Location");
    for (int i = 0; i < 500; ++i) {
      auto progress = client->Get(job);
      if (progress && progress->body.find("items imported") != std::string::npos) {
        const auto at = progress->body.find("items imported");
        return progress->body.substr(at, progress->body.find('<', at) - at);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return "not finished";
  };
  EXPECT_EQ(import(false), "items imported: 1 item: 0 added, 0 changed, 1 unchanged.");
  EXPECT_EQ(stockOf4(), 98);
  EXPECT_EQ(import(true),
            "items imported: 1 item: 0 added, 1 changed (stock in 1), stock set for 1.");
  EXPECT_EQ(stockOf4(), 50);
  auto c = Connection::open(db_, SqliteDb::Mode::kReadWrite);
  auto q =
      c->stmt("SELECT delta, who, reason FROM stock_adjustments WHERE item = 4 ORDER BY id DESC");
  ASSERT_TRUE(q.ok() && (*q)->step());
  EXPECT_EQ((*q)->int64(0), -48);
  EXPECT_EQ((*q)->text(1), "owner");
  EXPECT_EQ((*q)->text(2), "set to 50 by an import");
  (*q)->reset();
  auto changes = RecentWebChanges(*c, 1);
  ASSERT_TRUE(changes.ok() && !changes->empty());
  EXPECT_EQ(changes->front().user, "owner");
  EXPECT_EQ(changes->front().what,
            "imported 1 item: 0 added, 1 changed (stock in 1), stock set for 1 from a CSV file");
}

}  // namespace
}  // namespace orvo::testing
