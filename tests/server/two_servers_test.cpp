// Two servers on one PostgreSQL database, their tills selling at once; one server is killed
// with -9 half-way and its tills carry on at the other, or hangs while its till retries at the
// other. Every acknowledged sale is stored once, the numbers have no gap, and the stock and
// balances are exact.
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "server_process.h"
#include "serverlink/orvo_client_stub.h"
#include "shop/customer_store.h"
#include "shop/item_store.h"
#include "shop/transaction_store.h"
#include "shop_fixture.h"

namespace orvo::testing {
namespace {

class TwoServers : public ShopFixture {};

// Sales per till: 100, or ORVO_TWO_SERVER_SALES (CI may run fewer).
int SalesPerTill() {
  const char* v = std::getenv("ORVO_TWO_SERVER_SALES");
  const int n = v ? std::atoi(v) : 0;
  return n > 0 ? n : 100;
}

TEST_F(TwoServers, OneKilledAndItsTillsMoveToTheOther) {
  if (!PostgresBackend()) GTEST_SKIP() << "several servers share a PostgreSQL database only";
  shop_.reset();
  constexpr std::int64_t kStock = 1000000;
  ASSERT_TRUE(
      ImportItemsCsv(db_, "number,description,category,stock\n30,Bulk Rice,3,1000000\n").ok());
  auto a = std::make_unique<ServerProcess>(db_, std::vector<std::string>{}, "127.0.0.1:0",
                                           dir_ + "/a.log");
  ServerProcess b(db_, {}, "127.0.0.1:0", dir_ + "/b.log");
  ASSERT_NE(a->port(), 0);
  ASSERT_NE(b.port(), 0);
  const std::string addrA = a->address(), addrB = b.address();

  constexpr int kTillsEach = 32;
  const int sales = SalesPerTill();
  struct Ack {
    std::string till;
    std::int64_t number;
  };
  std::mutex mu;
  std::vector<Ack> acks;
  std::atomic<int> done{0};
  std::vector<std::thread> tills;
  for (int t = 0; t < 2 * kTillsEach; ++t) {
    tills.emplace_back([&, t] {
      // A till of server A moves to B when A stops answering, as a till with both names does.
      std::vector<std::string> servers = {t < kTillsEach ? addrA : addrB, addrB};
      std::size_t at = 0;
      auto api = std::make_unique<OrvoClientStub>();
      ASSERT_TRUE(api->bind(servers[at]).ok());
      const std::string till = "TILL" + std::to_string(t);
      std::int64_t proposed = 1;
      for (int sold = 0; sold < sales;) {
        std::int32_t r = 0;
        // The same sale again after a failure: the replay rule answers it once.
        if (!api->commitSale(*Sale({30, 30}, till.c_str(), proposed), r).ok()) {
          if (at + 1 < servers.size()) {
            api = std::make_unique<OrvoClientStub>();
            ASSERT_TRUE(api->bind(servers[++at]).ok());
          }
          continue;
        }
        ASSERT_GE(r, 21) << till;
        {
          std::lock_guard lock(mu);
          acks.push_back({till, r - 21});
        }
        proposed = r - 20;
        ++sold;
        ++done;
      }
    });
  }
  const int total = 2 * kTillsEach * sales;
  while (done < total / 2) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_TRUE(WIFSIGNALED(a->stop(SIGKILL)));
  for (auto& t : tills) t.join();
  ASSERT_EQ(acks.size(), static_cast<std::size_t>(total));

  auto c = Connection::open(db_, SqliteDb::Mode::kReadWrite);
  ASSERT_TRUE(c.ok());
  auto all = RecentTransactions(*c, 0, false);
  ASSERT_TRUE(all.ok());
  // Stored once each: one acknowledged number per sale, and nothing else stored.
  std::set<std::int64_t> numbers;
  for (const Ack& k : acks) EXPECT_TRUE(numbers.insert(k.number).second) << k.number;
  ASSERT_EQ(all->size(), numbers.size());
  std::set<std::int64_t> stored;
  for (const TransactionRow& t : *all) stored.insert(t.number);
  EXPECT_EQ(stored, numbers);
  // Gap-free: 1..n.
  EXPECT_EQ(*stored.begin(), 1);
  EXPECT_EQ(*stored.rbegin(), static_cast<std::int64_t>(stored.size()));
  for (const Ack& k : acks) {
    auto row = std::find_if(all->begin(), all->end(),
                            [&](const TransactionRow& t) { return t.number == k.number; });
    ASSERT_NE(row, all->end());
    EXPECT_EQ(row->computer, k.till);
  }
  EXPECT_EQ(**ItemStock(*c, 30), kStock - 2 * static_cast<std::int64_t>(total));
}

// Waits up to 20 s for `part` in the file; true when it came.
bool LogSays(const std::string& file, const std::string& part) {
  for (int i = 0; i < 2000; ++i) {
    std::ifstream in(file);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (text.find(part) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// A credit sale reaches server A, which hangs (SIGSTOP) past the till's reply timeout; the
// till retries it at B, where it is stored, and sells again there. A then goes on with the
// first attempt: answered as the sale B stored, never stored a third time.
TEST_F(TwoServers, AHungServerThatResumesAfterTheRetryStoresNothingAgain) {
  if (!PostgresBackend()) GTEST_SKIP() << "several servers share a PostgreSQL database only";
  shop_.reset();
  ServerProcess a(db_, {}, "127.0.0.1:0", dir_ + "/a.log");
  ServerProcess b(db_, {}, "127.0.0.1:0", dir_ + "/b.log");
  ASSERT_NE(a.port(), 0);
  ASSERT_NE(b.port(), 0);
  // The till gives up on A after a second; B answers in its own time.
  rpc::RpcClientOptions quick;
  quick.replyTimeout = std::chrono::milliseconds(1000);
  OrvoClientStub atA(quick), atB;
  ASSERT_TRUE(atA.bind(a.address()).ok());
  ASSERT_TRUE(atB.bind(b.address()).ok());
  // The till's connection to A is made and bound before A hangs.
  auto params = std::make_unique<ParametersRecord>();
  ASSERT_TRUE(atA.getParameters(*params).ok());

  auto credit = Sale({4, 7, 7}, "TILL1", 1, 2.5f);
  credit->customerNumber = 1;
  WriteText(credit->paymentType, "Credit");
  credit->paidCash = 0;
  a.signal(SIGSTOP);
  // A stopped process cannot end: it goes on whatever this test finds.
  struct Resume {
    ServerProcess& server;
    ~Resume() { server.signal(SIGCONT); }
  } resume{a};
  std::int32_t r = 0;
  EXPECT_FALSE(atA.commitSale(*credit, r).ok());  // the reply timeout: "Network error"
  ASSERT_TRUE(atB.commitSale(*credit, r).ok());
  ASSERT_EQ(r, 1 + 21);
  auto next = Sale({4}, "TILL1", 2, 2.5f);
  next->customerNumber = 1;
  WriteText(next->paymentType, "Credit");
  next->paidCash = 0;
  ASSERT_TRUE(atB.commitSale(*next, r).ok());
  ASSERT_EQ(r, 2 + 21);
  a.signal(SIGCONT);
  // A commits (or answers) the attempt it held, then logs the call.
  EXPECT_TRUE(LogSays(dir_ + "/a.log", "sale from plain link"));

  auto c = Connection::open(db_, SqliteDb::Mode::kReadWrite);
  ASSERT_TRUE(c.ok());
  auto all = RecentTransactions(*c, 0, false);
  ASSERT_TRUE(all.ok());
  ASSERT_EQ(all->size(), 2u);
  EXPECT_EQ((*all)[0].number, 2);
  EXPECT_EQ((*all)[1].number, 1);
  EXPECT_EQ((*all)[1].replays, 1);
  auto customer = CustomerByNumber(*c, 1);
  ASSERT_TRUE(customer.ok() && *customer);
  EXPECT_DOUBLE_EQ((*customer)->balance, 100 + 7.5 + 2.5);
  EXPECT_EQ((*customer)->transactions, 2);
  EXPECT_EQ(**ItemStock(*c, 4), 98);
  EXPECT_EQ(**ItemStock(*c, 7), 8);
  EXPECT_TRUE(LogSays(dir_ + "/a.log", "a late duplicate: the till has committed since"));
}

}  // namespace
}  // namespace orvo::testing
