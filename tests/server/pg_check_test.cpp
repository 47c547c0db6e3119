// check on a PostgreSQL shop: a sound shop passes every query, and each kind of damage is
// named (stock that drifted from its adjustments and sales, item by item); backup and restore there
// name pg_dump / pg_restore and the key files to copy.
#include "admin/shop_backup.h"
#include "server_process.h"
#include "shop_fixture.h"
#include "store/pg_db.h"
#include "store/schema.h"

namespace orvo::testing {
namespace {

class PgCheck : public ShopFixture {
 protected:
  void SetUp() override {
    if (!PostgresBackend()) GTEST_SKIP() << "the consistency queries are PostgreSQL's";
    ShopFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_GE(shop_->commitSale(*Sale({1, 2}, "TILL1", 1)), 21);
    ASSERT_GE(shop_->commitSale(*Sale({4}, "TILL1", 2)), 21);
    ASSERT_GE(shop_->commitSale(*Sale({5, 5, 6}, "TILL1", 3)), 21);
    shop_.reset();
  }
  void TearDown() override {
    for (const std::string& c : copies_) DropShopDatabase(c);
    ShopFixture::TearDown();
  }
  // A copy of the shop's database (PostgreSQL's template copy), for one damage.
  std::string copy() {
    const auto at = db_.find("///") + 3;
    const std::string name = db_.substr(at, db_.find('?') - at);
    const std::string copyName = name + "_c" + std::to_string(copies_.size());
    // Both names are made of digits and letters here.
    if (!PgTestServer::Get().run("CREATE DATABASE " + copyName + " TEMPLATE " + name)) return {};
    copies_.push_back(PgTestServer::Get().address(copyName));
    return copies_.back();
  }
  std::vector<std::string> copies_;
};

TEST_F(PgCheck, ASoundShopPassesEveryQuery) {
  auto checked = CheckShop(db_);
  ASSERT_TRUE(checked.ok()) << checked.status().message();
  EXPECT_TRUE(checked->sound) << (checked->problems.empty() ? "" : checked->problems.front());
  EXPECT_EQ(checked->schemaVersion, LatestSchemaVersion());
  EXPECT_GE(checked->passed.size(), 8u);

  std::string out;
  EXPECT_EQ(RunServerCommand({"check", "--db", db_}, &out), 0) << out;
  EXPECT_NE(out.find("ok: transaction numbers without a gap"), std::string::npos) << out;
  EXPECT_NE(out.find("consistency check: ok"), std::string::npos) << out;
}

TEST_F(PgCheck, EachDamageIsNamed) {
  struct Case {
    const char* damage;
    const char* problem;
    const char* also = nullptr;  // the stock drift the damage makes as well
  };
  const Case cases[] = {
      {"DELETE FROM transaction_lines WHERE transaction_number = 2; "
       "DELETE FROM transactions WHERE number = 2",
       "1 transaction number(s) missing",
       "item 4 has stock 99 but its opening stock, adjustments, sales and refunds give 100 (-1)"},
      {"DELETE FROM transaction_lines WHERE transaction_number = 3 AND line = 0",
       "1 transaction(s) whose line count", "item 5 has stock 8 but"},
      // Stock moved twice, as a server that recovered another's moves did.
      {"UPDATE item_stock SET stock = stock - 1 WHERE number IN (1, 6)",
       "item 1 has stock 8 but its opening stock, adjustments, sales and refunds give 9 (-1)",
       "item 6 has stock 8 but its opening stock, adjustments, sales and refunds give 9 (-1)"},
      // As a restore without its foreign keys would leave it.
      {"SET session_replication_role = replica; INSERT INTO transaction_lines(transaction_number, "
       "line, item, description, nontaxable, taxable, tax1, tax2, cost, discount, total) "
       "VALUES(99, 0, 1, 'x', 0, 0, 0, 0, 0, 0, 0)",
       "1 line(s) of no stored transaction"},
      {"DELETE FROM item_stock WHERE number IN (4, 7)", "2 item(s) without a stock row"},
      {"INSERT INTO item_stock(number, stock) VALUES(500, 1)", "1 stock row(s) of no item",
       "item 500 has stock 1 but"},
      {"UPDATE counters SET value = 99 WHERE name = 'stock_through'", "ahead of the newest"},
      {"UPDATE schema_version SET version = 999", "newer than this orvo-server knows"},
      {"DROP TABLE item_stock CASCADE", "holds no shop (no item_stock table)"},
  };
  for (const Case& c : cases) {
    const std::string target = copy();
    ASSERT_FALSE(target.empty());
    {
      auto raw = PgDb::open(target);
      ASSERT_TRUE(raw.ok()) << raw.status().message();
      ASSERT_TRUE((*raw)->exec(c.damage).ok()) << c.damage;
    }
    auto checked = CheckShop(target);
    ASSERT_TRUE(checked.ok()) << checked.status().message();
    EXPECT_FALSE(checked->sound) << c.damage;
    ASSERT_EQ(checked->problems.size(), c.also ? 2u : 1u) << c.damage;
    EXPECT_NE(checked->problems[0].find(c.problem), std::string::npos) << checked->problems[0];
    if (c.also) {
      EXPECT_NE(checked->problems[1].find(c.also), std::string::npos) << checked->problems[1];
    }
  }
  std::string out;
  EXPECT_EQ(RunServerCommand({"check", "--db", copies_.front()}, &out), 1) << out;
  EXPECT_NE(out.find("problem: 1 transaction number(s) missing"), std::string::npos) << out;
  EXPECT_NE(out.find("NOT sound"), std::string::npos) << out;
  // A database that never held a shop, or none at all.
  const std::string empty = PgTestServer::Get().createDatabase();
  copies_.push_back(empty);
  auto none = CheckShop(empty);
  ASSERT_TRUE(none.ok());
  EXPECT_FALSE(none->sound);
  EXPECT_NE(none->problems.at(0).find("holds no shop"), std::string::npos);
  EXPECT_FALSE(CheckShop(PgTestServer::Get().address("no_such_database")).ok());
}

TEST_F(PgCheck, BackupAndRestoreNameThePostgresToolsAndTheKeyFiles) {
  const std::string dump = dir_ + "/shop.dump";
  for (const bool restore : {false, true}) {
    std::string out;
    const std::vector<std::string> args =
        restore ? std::vector<std::string>{"restore", "--db", db_, dump}
                : std::vector<std::string>{"backup", "--db", db_, dump};
    EXPECT_EQ(RunServerCommand(args, &out), 1) << out;
    EXPECT_NE(out.find(restore ? "pg_restore --dbname=" : "pg_dump --format=custom"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find(dir_ + "/shop.db.key"), std::string::npos) << out;
    EXPECT_NE(out.find(dir_ + "/shop.db.ca-key.pem"), std::string::npos) << out;
    EXPECT_FALSE(std::filesystem::exists(dump));
  }
  std::string out;
  EXPECT_EQ(
      RunServerCommand({"backup", "--db", "postgresql://u:secret@localhost/shop", dump}, &out), 1);
  EXPECT_NE(out.find("must not hold a password"), std::string::npos) << out;
}

}  // namespace
}  // namespace orvo::testing
