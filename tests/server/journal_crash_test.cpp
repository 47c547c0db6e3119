// A server killed with -9 while its tills commit: after the restart the journal verifies
// sound, holds every acknowledged sale once, and goes on from where the chain stopped.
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

// Eight client threads commit sales to a server in its own process and note each number they get
// back, until that process is killed. The shop is then reopened here on the same database, takes
// one more sale and closes, and its journal is verified and compared with the noted numbers.
class JournalCrash : public ShopFixture {};

TEST_F(JournalCrash, AKilledServerLeavesASoundChainWithEveryAcknowledgedSaleOnce) {
  // The fixture's own shop is closed before the separate process opens the same database.
  shop_.reset();
  auto server = std::make_unique<ServerProcess>(db_, std::vector<std::string>{}, "127.0.0.1:0",
                                                dir_ + "/a.log");
  ASSERT_NE(server->port(), 0);
  const std::string address = server->address();
  constexpr int kTills = 8;
  std::mutex mu;
  std::vector<std::int64_t> acks;
  std::atomic<int> done{0};
  std::atomic<bool> down{false};
  std::vector<std::thread> tills;
  for (int t = 0; t < kTills; ++t) {
    tills.emplace_back([&, t] {
      OrvoClientStub api;
      if (!api.bind(address).ok()) return;
      const std::string till = "TILL" + std::to_string(t);
      for (std::int64_t proposed = 1; !down;) {
        std::int32_t r = 0;
        // A call cut off by the kill leaves its sale unnoted, since it may or may not have been
        // stored.
        if (!api.commitSale(*Sale({14}, till.c_str(), proposed), r).ok()) return;
        if (r < 21) return;
        std::lock_guard lock(mu);
        // A reply is the sale's number plus 21: 26 means sale 5, and 6 is proposed next.
        acks.push_back(r - 21);
        proposed = r - 20;
        ++done;
      }
    });
  }
  while (done < 100) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_TRUE(WIFSIGNALED(server->stop(SIGKILL)));
  // Set only after the kill, so the signal lands while tills are still committing.
  down = true;
  for (auto& t : tills) t.join();

  ASSERT_GE(acks.size(), 100u);
  open();  // the restart writes its start on the chain as it stands
  ASSERT_GE(shop_->commitSale(*Sale({14}, "TILL99", 1)), 21);
  shop_.reset();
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
  // A lost sale counts 0 here and one entered twice counts 2.
  for (std::int64_t number : acks) EXPECT_EQ(saleEntries[number], 1) << "sale " << number;
}

}  // namespace
}  // namespace orvo::testing
