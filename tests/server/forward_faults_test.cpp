// Forwarded sales under the faults of a real network, against the orvo-server program through
// a proxy that loses requests, loses replies, resets connections halfway through a reply or
// has the server killed with kill -9. The till sends each forward again until it is answered,
// as it does: every forward must be stored once, answered with its own number, with its stock.
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "dropping_proxy.h"
#include "journal/journal_shop.h"
#include "platform/rpc/rpc_status.h"
#include "server_process.h"
#include "serverlink/forwarded_sale.h"
#include "serverlink/orvo_client_stub.h"
#include "shop/item_store.h"
#include "shop/offline_sales.h"
#include "shop/transaction_store.h"
#include "shop_fixture.h"

namespace orvo::testing {
namespace {

using Fault = DroppingProxy::Fault;

struct Row {
  const char* name;
  Fault fault;
  int forwards;
};

void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

constexpr std::int64_t kSoldAt = 1'796'000'000;

class ForwardFaults : public ::testing::TestWithParam<Row> {
 protected:
  void SetUp() override {
    dir_ = MakeTempDir();
    ASSERT_FALSE(dir_.empty());
    db_ = dir_ + "/shop.db";
    ASSERT_TRUE(CreateShop(db_).ok());
    // Salt has too little for what the till sold while it was away.
    ASSERT_TRUE(ImportItemsCsv(db_,
                               "number,description,category,stock\n30,Rice,3,1000\n"
                               "31,Salt,3,3\n")
                    .ok());
    start();
  }
  void TearDown() override {
    server_.reset();
    std::filesystem::remove_all(dir_);
  }
  void start() {
    server_ = std::make_unique<ServerProcess>(db_, std::vector<std::string>{}, "127.0.0.1:0",
                                              dir_ + "/server.log");
    port_ = server_->port();
  }
  // Sends the forward until it is answered (as the till's forwarder does).
  std::int32_t send(OrvoClientStub& api, const ForwardedSale& f, int& failures) {
    for (int attempt = 0; attempt < 10; ++attempt) {
      std::int32_t r = 0;
      const Status s = api.forwardSale(f, r);
      if (s.ok()) return r;
      EXPECT_EQ(s.rpcStatus(), rpc::kCallFailed) << s.message();
      ++failures;
    }
    ADD_FAILURE() << "offline sale " << f.offlineNumber << " never went through";
    return -1;
  }

  std::string dir_, db_;
  std::unique_ptr<ServerProcess> server_;
  std::atomic<int> port_{0};
};

TEST_P(ForwardFaults, EveryForwardIsStoredOnceWithItsStock) {
  const Row row = GetParam();
  int kills = 0;
  DroppingProxy proxy([this] { return port_.load(); },
                      [&row](int call) { return call % 2 == 0 ? row.fault : Fault::kNone; },
                      [this, &kills] {
                        server_->stop(SIGKILL);
                        ++kills;
                        start();
                      });
  ASSERT_NE(proxy.port(), 0);
  rpc::RpcClientOptions options;
  options.replyTimeout = std::chrono::seconds(5);
  OrvoClientStub api(options);
  ASSERT_TRUE(api.bind(proxy.address()).ok());

  std::map<std::int32_t, std::int64_t> numberOf;  // offline number -> the server's
  int failures = 0;
  for (int n = 1; n <= row.forwards; ++n) {
    auto f = std::make_unique<ForwardedSale>();
    std::memset(f.get(), 0, sizeof *f);
    f->offlineNumber = n;
    f->soldAt = kSoldAt + n;
    f->waitingAfter = row.forwards - n;
    f->oldestWaiting = n < row.forwards ? kSoldAt + n + 1 : 0;
    f->transaction = *Sale({30, 31}, "TILL1", n);
    const std::int32_t r = send(api, *f, failures);
    ASSERT_GE(r, answer::kNumberOffset) << "refused with " << r;
    numberOf[n] = r - answer::kNumberOffset;
  }
  EXPECT_GE(failures, row.forwards / 2 - 1);
  if (row.fault == Fault::kKillAfterReply || row.fault == Fault::kKillAtOnce) {
    EXPECT_GE(kills, row.forwards / 2 - 1);
  }
  server_->stop(SIGTERM);

  auto c = Connection::open(db_, SqliteDb::Mode::kReadWrite);
  ASSERT_TRUE(c.ok());
  auto stored = RecentTransactions(*c, 0, false);
  ASSERT_TRUE(stored.ok());
  ASSERT_EQ(stored->size(), static_cast<std::size_t>(row.forwards)) << "stored twice or not at all";
  for (const auto& [offline, number] : numberOf) {
    auto listed = ListOfflineSales(*c, {"TILL1", offline});
    ASSERT_TRUE(listed.ok());
    ASSERT_EQ(listed->size(), 1u) << "offline sale " << offline;
    EXPECT_EQ(listed->front().number, number) << "offline sale " << offline;
  }
  EXPECT_EQ(**ItemStock(*c, 30), 1000 - row.forwards);
  EXPECT_EQ(**ItemStock(*c, 31), 3 - row.forwards);
  auto waiting = c->stmt("SELECT waiting, oldest FROM till_waiting WHERE till = 'TILL1'");
  ASSERT_TRUE(waiting.ok() && (*waiting)->step());
  EXPECT_EQ((*waiting)->int64(0), 0);
  EXPECT_EQ((*waiting)->int64(1), 0);
  (*waiting)->reset();
  auto journal = journal::VerifyShopJournal(db_);
  ASSERT_TRUE(journal.ok()) << journal.status().message();
  EXPECT_TRUE(journal->sound());
  // The shop's own check agrees with the stock the forwards took below zero.
  std::string out;
  EXPECT_EQ(RunServerCommand({"check", "--db", db_}, &out), 0) << out;
}

INSTANTIATE_TEST_SUITE_P(DroppingProxy, ForwardFaults,
                         ::testing::Values(Row{"DropRequest", Fault::kDropRequest, 16},
                                           Row{"DropReply", Fault::kDropReply, 16},
                                           Row{"ResetMidReply", Fault::kResetMidReply, 16},
                                           Row{"KillAfterReply", Fault::kKillAfterReply, 10},
                                           Row{"KillAtOnce", Fault::kKillAtOnce, 10}),
                         [](const ::testing::TestParamInfo<Row>& info) {
                           return std::string(info.param.name);
                         });

// The till's online commit reached the server and was stored, but its answer was lost; the
// till sold on offline and forwards that sale marked as sent: it is the stored one.
TEST_F(ForwardFaults, ACommitWhoseAnswerWasLostIsAnsweredWhenForwarded) {
  DroppingProxy proxy([this] { return port_.load(); },
                      [](int call) { return call == 0 ? Fault::kDropReply : Fault::kNone; });
  ASSERT_NE(proxy.port(), 0);
  OrvoClientStub api;
  ASSERT_TRUE(api.bind(proxy.address()).ok());
  auto rec = Sale({30}, "TILL1", 1);
  std::int32_t r = 0;
  EXPECT_FALSE(api.commitSale(*rec, r).ok());
  auto f = std::make_unique<ForwardedSale>();
  std::memset(f.get(), 0, sizeof *f);
  f->offlineNumber = 1;
  f->soldAt = kSoldAt;
  f->sentOnline = 1;
  f->transaction = *rec;
  ASSERT_TRUE(api.forwardSale(*f, r).ok());
  EXPECT_EQ(r, 1 + answer::kNumberOffset);
  server_->stop(SIGTERM);
  auto c = Connection::open(db_, SqliteDb::Mode::kReadWrite);
  ASSERT_TRUE(c.ok());
  auto stored = RecentTransactions(*c, 0, false);
  ASSERT_TRUE(stored.ok());
  EXPECT_EQ(stored->size(), 1u);
  EXPECT_EQ(**ItemStock(*c, 30), 999);
}

}  // namespace
}  // namespace orvo::testing
