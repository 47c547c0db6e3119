// The pool of read connections: on SQLite a few readers stay open however idle, the readers
// beyond them close when idle, and every reader answers again after the pool has shrunk. On
// PostgreSQL no reader is held idle.
#include "service/reader_pool.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>
#include <vector>

#include "shop_fixture.h"

namespace orvo::testing {
namespace {

using namespace std::chrono_literals;

// Waits up to two seconds for `done`.
bool Eventually(const std::function<bool()>& done) {
  for (int i = 0; i < 200 && !done(); ++i) std::this_thread::sleep_for(10ms);
  return done();
}

class ReaderPoolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = (std::filesystem::temp_directory_path() / "orvo-readers-XXXXXX").string();
    ASSERT_NE(mkdtemp(dir.data()), nullptr);
    path = ShopDatabase(dir);
    if (path.empty()) GTEST_SKIP() << PgTestServer::Get().why();
    ASSERT_TRUE(Connection::open(path, SqliteDb::Mode::kCreate).ok());
  }
  void TearDown() override {
    DropShopDatabase(path);
    std::filesystem::remove_all(dir);
  }
  static ReaderPool::Limits Small() {
    ReaderPool::Limits l;
    l.readers = 4;
    l.cacheKiB = 256;
    l.idle = 100ms;
    l.warm = 2;
    return l;
  }
  // Borrows every reader at once and runs a statement on each.
  static void UseAll(ReaderPool& pool) {
    std::vector<ReaderPool::Lease> leases;
    for (int i = 0; i < 4; ++i) {
      auto lease = pool.borrow();
      ASSERT_TRUE(lease.ok()) << lease.status().message();
      leases.push_back(std::move(lease).value());
    }
    EXPECT_EQ(pool.open(), 4u);
    for (auto& l : leases) {
      auto s = l->stmt("SELECT count(*) FROM items");
      ASSERT_TRUE(s.ok());
      EXPECT_TRUE((*s)->step());
      (*s)->reset();
    }
  }

  std::string dir, path;
};

TEST_F(ReaderPoolTest, WarmReadersStayWhenIdleAndTheRestClose) {
  const std::size_t warm = PostgresBackend() ? 0 : 2;
  ReaderPool pool(path, Small());
  for (int round = 0; round < 2; ++round) {
    UseAll(pool);
    // Idle: down to the warm readers, and not below them.
    EXPECT_TRUE(Eventually([&] { return pool.open() == warm; })) << pool.open();
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(pool.open(), warm);
  }
}

TEST(ReaderPoolMissing, ACallOnAMissingDatabaseFailsAndOpensNothing) {
  const std::string path = (std::filesystem::temp_directory_path() /
                            ("orvo-no-such-shop-" + std::to_string(getpid()) + ".db"))
                               .string();
  ReaderPool::Limits l;
  l.readers = 2;
  l.warm = 2;
  ReaderPool pool(path, l);
  auto lease = pool.borrow();
  EXPECT_FALSE(lease.ok());
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_EQ(pool.open(), 0u);
}

}  // namespace
}  // namespace orvo::testing
