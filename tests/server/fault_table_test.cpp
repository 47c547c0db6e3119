// The commit path under the faults of a real network, against the orvo-server program through
// a proxy that loses requests, loses replies, resets connections halfway through a reply or
// has the server killed with kill -9 — for sales and refunds. The till side retries as the
// till does after "Network error": the same record, with the same proposed number. Every
// acknowledged sale and refund must be stored once, the numbers must run without a gap and
// the stock must be exact.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <mutex>

#include "dropping_proxy.h"
#include "platform/rpc/rpc_status.h"
#include "server_process.h"
#include "serverlink/orvo_client_stub.h"
#include "shop/item_store.h"
#include "shop/transaction_store.h"
#include "shop_fixture.h"

namespace orvo::testing {
namespace {

using Fault = DroppingProxy::Fault;

struct Row {
  const char* name;
  Fault fault;
  bool refund;
  int transactions;
};

void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

constexpr std::int64_t kItems[] = {30, 31, 32};
constexpr std::int64_t kStartStock = 100000;

class FaultTable : public ::testing::TestWithParam<Row> {
 protected:
  void SetUp() override {
    dir_ = folder_.path().string();
    ASSERT_FALSE(dir_.empty());
    db_ = dir_ + "/shop.db";
    ASSERT_TRUE(CreateShop(db_).ok());
    ASSERT_TRUE(ImportItemsCsv(db_,
                               "number,description,category,stock\n30,Rice,3,100000\n"
                               "31,Beans,3,100000\n32,Salt,3,100000\n")
                    .ok());
    start();
  }
  void TearDown() override { proxyServer_.reset(); }
  void start() {
    proxyServer_ = std::make_unique<ServerProcess>(db_, std::vector<std::string>{}, "127.0.0.1:0",
                                                   dir_ + "/server.log");
    port_ = proxyServer_->port();
  }

  testing_support::TempFolder folder_;
  std::string dir_, db_;
  std::unique_ptr<ServerProcess> proxyServer_;
  std::atomic<int> port_{0};
};

TEST_P(FaultTable, EveryAcknowledgedCommitIsStoredOnceGapFreeWithExactStock) {
  const Row row = GetParam();
  int kills = 0;
  // Every other commit call meets the fault.
  DroppingProxy proxy([this] { return port_.load(); },
                      [&row](int call) { return call % 2 == 0 ? row.fault : Fault::kNone; },
                      [this, &kills] {
                        proxyServer_->stop(SIGKILL);
                        ++kills;
                        start();
                      });
  ASSERT_NE(proxy.port(), 0);
  rpc::RpcClientOptions options;
  options.replyTimeout = std::chrono::seconds(5);  // a hang fails the test instead
  OrvoClientStub api(options);
  ASSERT_TRUE(api.bind(proxy.address()).ok());

  std::map<std::int64_t, std::int64_t> moved;  // units per item the acknowledged commits moved
  std::vector<std::int64_t> acknowledged;
  std::int64_t proposed = 1;
  int failures = 0;
  for (int n = 0; n < row.transactions; ++n) {
    // 1 to 3 lines of the three items, so that baskets repeat.
    std::unique_ptr<TransactionRecord> rec;
    const std::int64_t a = kItems[n % 3], b = kItems[(n / 3) % 3];
    rec = (n % 2) ? Sale({a, b}, "TILL1", proposed) : Sale({a}, "TILL1", proposed);
    if (row.refund) {
      WriteText(rec->paymentType, "Refund");
      rec->refundForm = 0;
    }
    std::int32_t r = 0;
    int attempts = 0;
    for (;; ++attempts) {
      ASSERT_LT(attempts, 10) << "transaction " << n << " never went through";
      const Status s = row.refund ? api.commitRefund(*rec, r) : api.commitSale(*rec, r);
      if (s.ok()) break;
      EXPECT_EQ(s.rpcStatus(), rpc::kCallFailed) << s.message();  // "Network error"
      ++failures;
    }
    ASSERT_GE(r, 21) << "refused with " << r;
    acknowledged.push_back(r - 21);
    for (int i = 0; i < rec->lineCount(); ++i) moved[rec->itemNumbers[i]] += row.refund ? 1 : -1;
    proposed = r - 20;
  }
  EXPECT_GE(failures, row.transactions / 2 - 1);
  if (row.fault == Fault::kKillAfterReply || row.fault == Fault::kKillAtOnce) {
    EXPECT_GE(kills, row.transactions / 2 - 1);
  }
  proxyServer_->stop(SIGTERM);

  auto c = Connection::open(db_, SqliteDb::Mode::kReadWrite);
  ASSERT_TRUE(c.ok());
  auto stored = RecentTransactions(*c, 0, true);
  ASSERT_TRUE(stored.ok());
  ASSERT_EQ(stored->size(), acknowledged.size()) << "stored twice or stored unacknowledged";
  // Newest first: numbers 1..n without a gap, in the order they were acknowledged.
  for (std::size_t i = 0; i < acknowledged.size(); ++i) {
    EXPECT_EQ(acknowledged[i], static_cast<std::int64_t>(i + 1));
    const TransactionRow& t = (*stored)[acknowledged.size() - 1 - i];
    EXPECT_EQ(t.number, acknowledged[i]);
    EXPECT_EQ(t.refund, row.refund);
  }
  for (std::int64_t item : kItems) {
    auto s = ItemStock(*c, item);
    ASSERT_TRUE(s.ok() && *s);
    EXPECT_EQ(**s, kStartStock + moved[item]) << "item " << item;
  }
  std::int64_t replays = 0;
  for (const TransactionRow& t : *stored) replays += t.replays;
  // A lost reply or a reset reply is retried and answered as a replay; a lost request is not.
  if (row.fault == Fault::kDropReply || row.fault == Fault::kResetMidReply ||
      row.fault == Fault::kKillAfterReply) {
    EXPECT_GE(replays, row.transactions / 2 - 1);
  }
  if (row.fault == Fault::kDropRequest) {
    EXPECT_EQ(replays, 0);
  }
  // The server's log names each replay.
  std::ifstream logFile(dir_ + "/server.log");
  std::int64_t logged = 0;
  for (std::string line; std::getline(logFile, line);)
    logged += line.find("answered as a replay") != std::string::npos;
  EXPECT_EQ(logged, replays);
}

INSTANTIATE_TEST_SUITE_P(
    DroppingProxy, FaultTable,
    ::testing::Values(Row{"SaleDropRequest", Fault::kDropRequest, false, 50},
                      Row{"RefundDropRequest", Fault::kDropRequest, true, 40},
                      Row{"SaleDropReply", Fault::kDropReply, false, 50},
                      Row{"RefundDropReply", Fault::kDropReply, true, 40},
                      Row{"SaleResetMidReply", Fault::kResetMidReply, false, 50},
                      Row{"RefundResetMidReply", Fault::kResetMidReply, true, 40},
                      Row{"SaleKillAfterReply", Fault::kKillAfterReply, false, 20},
                      Row{"RefundKillAfterReply", Fault::kKillAfterReply, true, 16},
                      Row{"SaleKillAtOnce", Fault::kKillAtOnce, false, 20},
                      Row{"RefundKillAtOnce", Fault::kKillAtOnce, true, 16}),
    [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orvo::testing
