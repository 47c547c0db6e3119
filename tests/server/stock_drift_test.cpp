// Stock across servers and restarts: a server started while another commits moves none of
// the other's stock again, and `check` compares every item's stock with its opening stock,
// adjustments and stored sales and refunds, naming the items that drifted.
#include <atomic>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "admin/shop_backup.h"
#include "server_process.h"
#include "serverlink/orvo_client_stub.h"
#include "shop/item_store.h"
#include "shop/stock_adjustments.h"
#include "shop/transaction_store.h"
#include "shop_fixture.h"

namespace orvo::testing {
namespace {

class StockDrift : public ShopFixture {
 protected:
  std::int64_t stock(std::int64_t item) {
    auto c = Connection::open(db_, SqliteDb::Mode::kReadWrite);
    auto s = ItemStock(*c, item);
    return s.ok() && *s ? **s : -999;
  }
  Status exec(const char* sql) {
    auto c = Connection::open(db_, SqliteDb::Mode::kReadWrite);
    if (!c.ok()) return c.status();
    return c->db().exec(sql);
  }
};

TEST_F(StockDrift, ASecondServerStartedWhileTheFirstCommitsMovesNoStockAgain) {
  if (!PostgresBackend()) GTEST_SKIP() << "several servers share a PostgreSQL database only";
  shop_.reset();
  ASSERT_TRUE(ImportItemsCsv(db_,
                             "number,description,category,stock\n30,Rice,3,100000\n"
                             "31,Beans,3,100000\n")
                  .ok());
  ServerProcess first(db_, {}, "127.0.0.1:0", dir_ + "/first.log");
  ASSERT_NE(first.port(), 0);
  std::atomic<bool> selling{true};
  std::mutex mu;
  std::map<std::int64_t, std::int64_t> sold;  // item -> units acknowledged
  std::vector<std::thread> tills;
  for (int t = 0; t < 8; ++t) {
    tills.emplace_back([&, t] {
      OrvoClientStub api;
      ASSERT_TRUE(api.bind(first.address()).ok());
      const std::string till = "TILL" + std::to_string(t);
      std::int64_t proposed = 1;
      while (selling) {
        std::int32_t r = 0;
        ASSERT_TRUE(api.commitSale(*Sale({30, 31, 31}, till.c_str(), proposed), r).ok());
        ASSERT_GE(r, 21);
        proposed = r - 20;
        std::lock_guard lock(mu);
        sold[30] += 1;
        sold[31] += 2;
      }
    });
  }
  // Stops the tills however this test ends.
  struct Stop {
    std::atomic<bool>& selling;
    std::vector<std::thread>& tills;
    ~Stop() {
      selling = false;
      for (auto& t : tills)
        if (t.joinable()) t.join();
    }
  } stop{selling, tills};
  // Second servers start (and stop) while the first commits.
  for (int start = 0; start < 12; ++start) {
    ShopServer::Options options{db_, pictures_};
    auto second = ShopServer::open(options);
    ASSERT_TRUE(second.ok()) << second.status().message();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  selling = false;
  for (auto& t : tills) t.join();
  std::lock_guard lock(mu);
  ASSERT_GT(sold[30], 12);
  EXPECT_EQ(stock(30), 100000 - sold[30]);
  EXPECT_EQ(stock(31), 100000 - sold[31]);
  auto checked = CheckShop(db_);
  ASSERT_TRUE(checked.ok()) << checked.status().message();
  EXPECT_TRUE(checked->sound) << (checked->problems.empty() ? "" : checked->problems.front());
}

// Sales, refunds back to stock (and a faulty one that is not), an adjustment and an import of
// a new item: check holds; stock changed behind their back is named, item by item.
TEST_F(StockDrift, CheckNamesTheItemsWhoseStockDrifted) {
  ASSERT_GE(shop_->commitSale(*Sale({4, 4, 7}, "TILL1", 1)), 21);
  ASSERT_GE(shop_->commitRefund(*Refund({4}, 0, 0, "TILL1", 2)), 21);
  ASSERT_GE(shop_->commitRefund(*Refund({7}, 0, 1, "TILL1", 3)), 21);
  ASSERT_TRUE(ImportItemsCsv(db_, "number,description,category,stock\n40,Soap,3,12\n").ok());
  shop_.reset();
  {
    auto c = Connection::open(db_, SqliteDb::Mode::kReadWrite);
    ASSERT_TRUE(c.ok());
    Transaction txn(c->db());
    ASSERT_TRUE(txn.begin().ok());
    ASSERT_TRUE(AddStock(*c, 13, 5).ok());
    ASSERT_TRUE(RecordStockAdjustment(*c, 13, 5, "owner", "delivery").ok());
    ASSERT_TRUE(txn.commit().ok());
  }
  auto sound = CheckShop(db_);
  ASSERT_TRUE(sound.ok()) << sound.status().message();
  EXPECT_TRUE(sound->sound) << (sound->problems.empty() ? "" : sound->problems.front());
  EXPECT_EQ(stock(4), 99);
  EXPECT_EQ(stock(7), 9);
  EXPECT_EQ(stock(13), 10);

  ASSERT_TRUE(exec("UPDATE item_stock SET stock = stock + 1 WHERE number = 4").ok());
  ASSERT_TRUE(exec("UPDATE item_stock SET stock = 0 WHERE number = 40").ok());
  auto drifted = CheckShop(db_);
  ASSERT_TRUE(drifted.ok()) << drifted.status().message();
  EXPECT_FALSE(drifted->sound);
  ASSERT_EQ(drifted->problems.size(), 2u);
  EXPECT_EQ(drifted->problems[0],
            "item 4 has stock 100 but its opening stock, adjustments, sales and refunds give 99 "
            "(+1)");
  EXPECT_EQ(drifted->problems[1],
            "item 40 has stock 0 but its opening stock, adjustments, sales and refunds give 12 "
            "(-12)");
  std::string out;
  EXPECT_EQ(RunServerCommand({"check", "--db", db_}, &out), 1) << out;
  EXPECT_NE(out.find("item 4 has stock 100"), std::string::npos) << out;
}

}  // namespace
}  // namespace orvo::testing
