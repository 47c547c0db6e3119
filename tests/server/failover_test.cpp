// A till that lists two servers: when the first is down or killed, its next call goes to the
// second and commits there; a sale that went out is never sent to both.
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/rpc/rpc_status.h"
#include "server_process.h"
#include "serverlink/orvo_client_stub.h"
#include "shop/transaction_store.h"
#include "shop_fixture.h"

namespace orvo::testing {
namespace {

class Failover : public ShopFixture {
 protected:
  void SetUp() override {
    ShopFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    shop_.reset();  // the servers below own the database
    // On PostgreSQL both servers serve the one database; on SQLite each has a shop of its own.
    dbB_ = db_;
    if (!PostgresBackend()) {
      dbB_ = dir_ + "/b.db";
      ASSERT_TRUE(CreateShop(dbB_).ok());
      ASSERT_TRUE(ImportItemsCsv(dbB_, kItemsCsv).ok());
    }
  }

  // The numbers of the transactions stored in `db`, with the till that sent them.
  std::vector<std::pair<std::int64_t, std::string>> stored(const std::string& db) {
    std::vector<std::pair<std::int64_t, std::string>> out;
    auto c = Connection::open(db, SqliteDb::Mode::kReadWrite);
    EXPECT_TRUE(c.ok());
    if (!c.ok()) return out;
    auto all = RecentTransactions(*c, 0, false);
    EXPECT_TRUE(all.ok());
    if (all.ok())
      for (const TransactionRow& t : *all) out.emplace_back(t.number, t.computer);
    return out;
  }

  std::string dbB_;
};

TEST_F(Failover, KilledFirstServerTheNextCallCommitsOnTheSecond) {
  auto a = std::make_unique<ServerProcess>(db_);
  ServerProcess b(dbB_);
  ASSERT_NE(a->port(), 0);
  ASSERT_NE(b.port(), 0);
  OrvoClientStub api;
  ASSERT_TRUE(api.bind(" " + a->address() + " ,  " + b.address()).ok());
  EXPECT_EQ(api.stringBinding(),
            "ncacn_np:127.0.0.1\\:" + std::to_string(a->port()) + "[\\\\pipe\\\\rpc2]");

  std::int32_t r = 0;
  ASSERT_TRUE(api.commitSale(*Sale({1}, "TILL1", 1), r).ok());
  ASSERT_GE(r, 21);
  const std::int64_t first = r - 21;
  EXPECT_TRUE(WIFSIGNALED(a->stop(SIGKILL)));

  // The kept connection to the killed server is dead: the call that finds it so may fail
  // (it had gone out), and the one after it reaches the second server.
  int failures = 0;
  Status s;
  while (!(s = api.commitSale(*Sale({2}, "TILL1", first + 2), r)).ok() && failures < 3) {
    EXPECT_EQ(s.rpcStatus(), rpc::kCallFailed) << s.message();
    ++failures;
  }
  ASSERT_TRUE(s.ok()) << s.message();
  EXPECT_LE(failures, 1);
  ASSERT_GE(r, 21);
  EXPECT_EQ(api.stringBinding(),
            "ncacn_np:127.0.0.1\\:" + std::to_string(b.port()) + "[\\\\pipe\\\\rpc2]");
  // It stays there: the next sale goes to the second server directly.
  ASSERT_TRUE(api.commitSale(*Sale({3}, "TILL1", r - 19), r).ok());

  const auto onB = stored(dbB_);
  if (PostgresBackend()) {
    EXPECT_EQ(onB.size(), 3u);  // one database: each sale once
  } else {
    EXPECT_EQ(stored(db_).size(), 1u);  // the first sale only, on the first server
    ASSERT_EQ(onB.size(), 2u);
    for (const auto& [number, till] : onB) EXPECT_EQ(till, "TILL1");
  }
}

TEST_F(Failover, FirstNameDownFromTheStartAndAllDown) {
  // A server that has stopped leaves a port nobody listens on.
  auto gone = std::make_unique<ServerProcess>(db_);
  ASSERT_NE(gone->port(), 0);
  const std::string downAddress = gone->address();
  gone.reset();
  auto b = std::make_unique<ServerProcess>(dbB_);
  ASSERT_NE(b->port(), 0);

  OrvoClientStub api;
  ASSERT_TRUE(api.bind(downAddress + "," + b->address()).ok());
  std::int32_t r = 0;
  ASSERT_TRUE(api.commitSale(*Sale({4}, "TILL2", 1), r).ok());  // the first call, at once
  ASSERT_GE(r, 21);
  EXPECT_EQ(stored(dbB_).size(), 1u);

  // Both down: each name is tried once and the call fails as the server being unavailable.
  b.reset();
  std::this_thread::sleep_for(std::chrono::milliseconds(700));  // the kept connection is seen dead
  const auto start = std::chrono::steady_clock::now();
  Status s = api.commitSale(*Sale({5}, "TILL2", r - 20), r);
  EXPECT_FALSE(s.ok());
  EXPECT_EQ(s.rpcStatus(), rpc::kServerUnavailable) << s.message();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(6));
}

}  // namespace
}  // namespace orvo::testing
