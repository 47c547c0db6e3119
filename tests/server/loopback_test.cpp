// Many tills at once over real loopback RPC: nothing lost, stock and numbers add up.
#include <algorithm>
#include <atomic>
#include <set>
#include <thread>
#include <vector>

#include "platform/rpc/rpc_server.h"
#include "serverlink/orvo_client_stub.h"
#include "service/shop_service.h"
#include "shop/item_store.h"
#include "shop/transaction_store.h"
#include "shop_fixture.h"

namespace orvo::testing {
namespace {

// Serves the fixture's shop through an RPC server inside the test process and calls it with client
// stubs over a loopback socket. The load test runs fifty till threads, keeps their answers apart
// and, after joining them, checks numbers, stock and stored rows together. The other test sends a
// series of different calls over one connection. In both, a call's status tells whether it got
// through, while the shop's own verdict comes back in a separate result.
class Loopback : public ShopFixture {
 protected:
  // Built from the inside out: the service refers to the shop, and the server is given the service
  // before it listens, so the first call already finds its operations. Port 0 lets the system pick
  // a free port, which goes into the address.
  void SetUp() override {
    ShopFixture::SetUp();
    ASSERT_TRUE(
        ImportItemsCsv(
            db_, "number,description,category,stock\n30,Bulk Rice,3,1000000\n31,Bulk Oats,3,5000\n")
            .ok());
    service_ = std::make_unique<ShopService>(*shop_);
    rpc::RpcServerOptions options = rpc::PlainOnLoopback();
    options.maxPerAddress = 64;  // fifty tills on one computer
    server_ = std::make_unique<rpc::RpcServer>(options);
    ServeOrvo(*server_, *service_);
    auto port = server_->listen("127.0.0.1", 0);
    ASSERT_TRUE(port.ok()) << port.status().message();
    address_ = "127.0.0.1:" + std::to_string(*port);
  }
  // The reverse of the set-up: the server goes before the service it calls, and the service before
  // the shop.
  void TearDown() override {
    server_.reset();
    service_.reset();
    ShopFixture::TearDown();
  }
  std::unique_ptr<ShopService> service_;
  std::unique_ptr<rpc::RpcServer> server_;
  std::string address_;
};

TEST_F(Loopback, FiftyTillsCommitAHundredSalesEach) {
  constexpr int kTills = 50, kSales = 100;
  // Sized before the threads start and never resized; each thread appends only to its own element,
  // so no lock is needed.
  std::vector<std::vector<std::int32_t>> answers(kTills);
  std::atomic<int> failures{0};
  std::vector<std::thread> tills;
  for (int t = 0; t < kTills; ++t) {
    tills.emplace_back([&, t] {
      OrvoClientStub api;
      if (!api.bind(address_).ok()) {
        ++failures;
        return;
      }
      const std::string computer = "TILL" + std::to_string(t);
      std::int64_t proposed = 1;
      for (int s = 0; s < kSales; ++s) {
        // One sale takes two of item 30 and one of item 31. Over 5000 sales that is 10000 of item
        // 30, leaving 990000, and exactly the 5000 of item 31 in stock.
        auto sale = Sale({30, 30, 31}, computer.c_str(), proposed);
        std::int32_t r = 0;
        // A lost call and a refusal, which answers below 21, both count as failures.
        if (!api.commitSale(*sale, r).ok() || r < 21) {
          ++failures;
          continue;
        }
        answers[t].push_back(r);
        proposed = r - 20;  // the till's next number, as after every accepted sale
      }
    });
  }
  for (auto& t : tills) t.join();
  ASSERT_EQ(failures.load(), 0);

  std::set<std::int32_t> numbers;
  for (const auto& a : answers) {
    // A till waits for one answer before its next sale, so its own numbers must rise even while
    // others commit in between.
    EXPECT_TRUE(std::is_sorted(a.begin(), a.end()));
    for (std::int32_t r : a) numbers.insert(r - 21);
  }
  // The set drops duplicates, so 5000 different numbers with 1 as the lowest and 5000 as the
  // highest leave no room for a gap.
  ASSERT_EQ(numbers.size(), static_cast<std::size_t>(kTills * kSales));
  EXPECT_EQ(*numbers.begin(), 1);
  EXPECT_EQ(*numbers.rbegin(), kTills * kSales);  // gap-free

  // As the tills see it (the writer may still hold the last moves), and as stored once the
  // server has closed the shop.
  auto inStock = [this](const char* item) {
    // A failed lookup gives -999, which cannot pass for the zero expected of item 31.
    ItemLookupRequest req{};
    req.key = -1;
    WriteText(req.text, item);
    auto r = shop_->itemLookup(req);
    return r.ok() ? std::int64_t{r->inStock} : -999;
  };
  EXPECT_EQ(inStock("30"), 1000000 - 2 * kTills * kSales);
  EXPECT_EQ(inStock("31"), 0);
  auto c = Connection::open(db_, SqliteDb::Mode::kReadWrite);
  ASSERT_TRUE(c.ok());
  auto rows = RecentTransactions(*c, 0, false);
  ASSERT_TRUE(rows.ok());
  EXPECT_EQ(rows->size(), static_cast<std::size_t>(kTills * kSales));

  // Stock is gone now: the next sale of item 31 is refused, and the shop still answers.
  OrvoClientStub api;
  ASSERT_TRUE(api.bind(address_).ok());
  std::int32_t r = 0;
  ASSERT_TRUE(api.commitSale(*Sale({31}, "TILLX", 1), r).ok());
  EXPECT_EQ(r, 5);
  ParametersRecord params;
  ASSERT_TRUE(api.getParameters(params).ok());
  // Still 5001: the refused sale used up no number.
  EXPECT_EQ(+params.nextTransactionNumber, kTills * kSales + 1);
}

TEST_F(Loopback, EveryOperationOverTheWire) {
  OrvoClientStub api;
  ASSERT_TRUE(api.bind(address_).ok());
  ItemLookupRequest ireq{};
  ireq.key = -1;
  WriteText(ireq.text, "app");
  ItemRecord item;
  ASSERT_TRUE(api.itemLookup(ireq, item).ok());
  EXPECT_EQ(+item.number, 12);
  CustomerLookupRequest creq{};
  creq.start = -1;
  WriteText(creq.key, "JONES");
  CustomerRecord cust;
  ASSERT_TRUE(api.customerLookup(creq, cust).ok());
  EXPECT_EQ(+cust.number, 3);
  EXPECT_EQ(+cust.taxCode, 0);
  CustomerNumberText next{};
  ASSERT_TRUE(api.nextCustomerNumber(next).ok());
  EXPECT_STREQ(next.data(), "6");
  writePicture("twoone.bmp", 2001);
  PictureChunk chunk{};
  WriteText(chunk.fileName, "twoone.bmp");
  ASSERT_TRUE(api.pictureChunk(chunk).ok());
  EXPECT_EQ(+chunk.offsetOrSize, 2001);
  ButtonPage page{};
  page.category = 5;
  ASSERT_TRUE(api.firstButtonPage(page).ok());
  EXPECT_EQ(+page.itemNumbers[0], 13);
  // The page is both input and output: the one filled by the first call goes back in and is
  // overwritten with the following one.
  ASSERT_TRUE(api.nextButtonPage(page).ok());
  EXPECT_EQ(+page.itemNumbers[0], 21);
  // Starts at -1 so that the 0 expected below must have come from the call.
  std::int32_t r = -1;
  ASSERT_TRUE(api.addCustomer(NewCustomerRecord(6), r).ok());
  EXPECT_EQ(r, 0);
  ASSERT_TRUE(api.amendCustomer(NewCustomerRecord(60), r).ok());
  EXPECT_EQ(r, 3);
  ASSERT_TRUE(api.commitRefund(*Refund({4}, 0, 0), r).ok());
  // The same rule as for sales: 21 plus transaction number 1, the first in this test's shop.
  EXPECT_EQ(r, 22);
}

}  // namespace
}  // namespace orvo::testing
