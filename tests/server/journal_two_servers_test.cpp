// Two servers on one PostgreSQL database committing at once, one killed with -9 half-way:
// the journal is one chain in the database's order, verifies sound, and holds every
// acknowledged sale exactly once.
#include <atomic>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "journal/journal_shop.h"
#include "journal/journal_store.h"
#include "server_process.h"
#include "serverlink/orvo_client_stub.h"
#include "shop_fixture.h"

namespace orvo::testing {
namespace {

// Starts two server processes on one database and lets sixteen till threads sell through them,
// eight starting on each. Once half of the 480 sales are acknowledged, the main thread kills the
// first server; its tills reconnect to the second and resend the sale that failed. The
// acknowledged numbers, gathered under a mutex, are then compared with the sale entries read back
// from the journal.
class JournalTwoServers : public ShopFixture {};

TEST_F(JournalTwoServers, OneKilledLeavesOneSoundChainWithEveryAcknowledgedSaleOnce) {
  if (!PostgresBackend()) GTEST_SKIP() << "several servers share a PostgreSQL database only";
  shop_.reset();
  ASSERT_TRUE(ImportItemsCsv(db_, "number,description,category,stock\n30,Rice,3,1000000\n").ok());
  auto a = std::make_unique<ServerProcess>(db_, std::vector<std::string>{}, "127.0.0.1:0",
                                           dir_ + "/a.log");
  ServerProcess b(db_, {}, "127.0.0.1:0", dir_ + "/b.log");
  ASSERT_NE(a->port(), 0);
  ASSERT_NE(b.port(), 0);
  // Copied here so that the tills never touch the process object that the main thread stops.
  const std::string addrA = a->address(), addrB = b.address();

  constexpr int kTillsEach = 8, kSales = 30;
  std::mutex mu;
  std::vector<std::int64_t> acks;
  std::atomic<int> done{0};
  std::vector<std::thread> tills;
  for (int t = 0; t < 2 * kTillsEach; ++t) {
    tills.emplace_back([&, t] {
      // A till of server A moves on to B when A stops answering.
      std::vector<std::string> servers = {t < kTillsEach ? addrA : addrB, addrB};
      std::size_t at = 0;
      auto api = std::make_unique<OrvoClientStub>();
      ASSERT_TRUE(api->bind(servers[at]).ok());
      const std::string till = "TILL" + std::to_string(t);
      std::int64_t proposed = 1;
      for (int sold = 0; sold < kSales;) {
        std::int32_t r = 0;
        // A failed call leaves the proposed number as it was, so the same sale is sent again. If
        // the first server had committed it before dying, a second entry would upset the counts at
        // the end.
        if (!api->commitSale(*Sale({30}, till.c_str(), proposed), r).ok()) {
          if (at + 1 < servers.size()) {
            api = std::make_unique<OrvoClientStub>();
            ASSERT_TRUE(api->bind(servers[++at]).ok());
          }
          continue;
        }
        // An accepted sale answers its number plus 21: 22 means sale 1, and the till proposes 2
        // next.
        ASSERT_GE(r, 21) << till;
        {
          std::lock_guard lock(mu);
          acks.push_back(r - 21);
        }
        proposed = r - 20;
        ++sold;
        ++done;
      }
    });
  }
  while (done < kTillsEach * kSales) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_TRUE(WIFSIGNALED(a->stop(SIGKILL)));
  for (auto& t : tills) t.join();
  ASSERT_EQ(acks.size(), static_cast<std::size_t>(2 * kTillsEach * kSales));

  auto report = journal::VerifyShopJournal(db_);
  ASSERT_TRUE(report.ok()) << report.status().message();
  EXPECT_TRUE(report->sound()) << report->problems.front().what;
  auto c = Connection::open(db_, SqliteDb::Mode::kReadWrite);
  ASSERT_TRUE(c.ok());
  auto entries = journal::ReadEntries(*c, 1, 0);
  ASSERT_TRUE(entries.ok());
  std::map<std::int64_t, int> saleEntries;
  for (const journal::Entry& e : *entries)
    if (e.kind == "sale") ++saleEntries[e.ref];
  // Two tills given one number would leave fewer keys than acknowledgements, so the size check
  // also proves the numbers distinct.
  for (std::int64_t number : acks) EXPECT_EQ(saleEntries[number], 1) << "sale " << number;
  EXPECT_EQ(saleEntries.size(), acks.size());  // and no sale that was not acknowledged
}

}  // namespace
}  // namespace orvo::testing
