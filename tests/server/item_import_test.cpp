// An item import sets only the columns its file has: a file exported before some sales puts
// no sold stock back, a partial file leaves the other columns alone, and stock of a known item
// is set only when asked, as a recorded adjustment; the change log says what changed.
#include <algorithm>

#include "admin/shop_backup.h"
#include "server_process.h"
#include "shop/item_store.h"
#include "shop/web_user_store.h"
#include "shop_fixture.h"

namespace orvo::testing {
namespace {

class ItemImport : public ShopFixture {
 protected:
  ItemRow item(std::int64_t number) {
    auto c = Connection::open(db_, SqliteDb::Mode::kReadWrite);
    auto row = ItemByNumber(*c, number);
    return row.ok() && *row ? **row : ItemRow{};
  }
  std::string lastChange() {
    auto c = Connection::open(db_, SqliteDb::Mode::kReadWrite);
    auto rows = RecentWebChanges(*c, 1);
    return rows.ok() && !rows->empty() ? rows->front().user + ": " + rows->front().what : "";
  }
  void expectSound() {
    auto checked = CheckShop(db_);
    ASSERT_TRUE(checked.ok()) << checked.status().message();
    EXPECT_TRUE(checked->sound) << (checked->problems.empty() ? "" : checked->problems.front());
  }
};

TEST_F(ItemImport, AFileExportedBeforeSalesPutsNoStockBack) {
  auto exported = ExportItemsCsv(db_);
  ASSERT_TRUE(exported.ok());
  for (std::int64_t p = 1; p <= 3; ++p) ASSERT_GE(shop_->commitSale(*Sale({4}, "TILL1", p)), 21);
  std::string summary;
  auto n = ImportItemsCsv(db_, *exported, false, &summary);
  ASSERT_TRUE(n.ok()) << n.status().message();
  EXPECT_EQ(*n, 21u);
  EXPECT_EQ(item(4).stock, 97);
  EXPECT_EQ(summary, "21 items: 0 added, 0 changed, 21 unchanged");
  EXPECT_EQ(lastChange(), "command line: imported 21 items: 0 added, 0 changed, 21 unchanged");
  expectSound();
}

TEST_F(ItemImport, APartialFileSetsOnlyItsColumnsAndANewItemTakesTheRest) {
  ASSERT_GE(shop_->commitSale(*Sale({1}, "TILL1", 1)), 21);
  const ItemRow before = item(1);
  std::string summary;
  auto n = ImportItemsCsv(db_,
                          "number,description,retail_price\n"
                          "1,Apple Juice 1l,1.35\n"
                          "2,apple pie,2.50\n"
                          "50,Pears,0.90\n",
                          false, &summary);
  ASSERT_TRUE(n.ok()) << n.status().message();
  const ItemRow after = item(1);
  EXPECT_EQ(after.description, "Apple Juice 1l");
  EXPECT_DOUBLE_EQ(after.retailPrice, 1.35);
  // Everything the file does not name stays as it was.
  EXPECT_EQ(after.category, before.category);
  EXPECT_EQ(after.sku[0], "AJ-001");
  EXPECT_EQ(after.sku[1], before.sku[1]);
  EXPECT_EQ(after.orderCode, "ORD1");
  EXPECT_EQ(after.taxCode, before.taxCode);
  EXPECT_EQ(after.stockPicture, before.stockPicture);
  EXPECT_EQ(after.stock, 9);
  EXPECT_EQ(item(2).stock, 10);
  EXPECT_EQ(item(50).description, "Pears");
  EXPECT_EQ(item(50).stock, 0);
  EXPECT_EQ(summary,
            "3 items: 1 added, 1 changed (description in 1, retail_price in 1), 1 unchanged");
  // The tills find the item by its new description.
  auto c = Connection::open(db_, SqliteDb::Mode::kReadWrite);
  auto found = ItemByDescription(*c, "APPLE JUICE 1", 0);
  ASSERT_TRUE(found.ok() && *found);
  EXPECT_EQ((*found)->number, 1);
  expectSound();
}

TEST_F(ItemImport, StockOfAKnownItemIsSetOnlyWhenAskedAndRecordedAsAnAdjustment) {
  ASSERT_GE(shop_->commitSale(*Sale({4, 4}, "TILL1", 1)), 21);
  const char kFile[] = "number,description,stock\n4,Banana,120\n60,Kiwi,7\n";
  ASSERT_TRUE(ImportItemsCsv(db_, kFile).ok());
  EXPECT_EQ(item(4).stock, 98);  // not asked: the sold stock stands
  EXPECT_EQ(item(60).stock, 7);  // a new item takes the file's stock as its opening stock
  std::string summary;
  ASSERT_TRUE(ImportItemsCsv(db_, kFile, true, &summary).ok());
  EXPECT_EQ(item(4).stock, 120);
  EXPECT_EQ(summary, "2 items: 0 added, 1 changed (stock in 1), 1 unchanged, stock set for 1");
  auto c = Connection::open(db_, SqliteDb::Mode::kReadWrite);
  auto q = c->stmt("SELECT delta, reason FROM stock_adjustments WHERE item = 4 ORDER BY id DESC");
  ASSERT_TRUE(q.ok() && (*q)->step());
  EXPECT_EQ((*q)->int64(0), 22);
  EXPECT_EQ((*q)->text(1), "set to 120 by an import");
  (*q)->reset();
  expectSound();

  // The command line asks with --set-stock.
  shop_.reset();
  const std::string csv = dir_ + "/stock.csv";
  std::ofstream(csv) << "number,description,stock\n4,Banana,80\n";
  std::string out;
  ASSERT_EQ(RunServerCommand({"import-items", "--db", db_, csv}, &out), 0) << out;
  EXPECT_EQ(item(4).stock, 120);
  EXPECT_NE(out.find("Items: 1 item: 0 added, 0 changed, 1 unchanged."), std::string::npos) << out;
  ASSERT_EQ(RunServerCommand({"import-items", "--db", db_, "--set-stock", csv}, &out), 0) << out;
  EXPECT_EQ(item(4).stock, 80);
  expectSound();
}

}  // namespace
}  // namespace orvo::testing
