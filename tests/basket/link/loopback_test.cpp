// Add item through the real RPC client and the shop server on an ephemeral loopback port:
// the number and code lookup forms, the stock check on the server's figure, and the network
// error when the server has gone.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "admin/shop_admin.h"
#include "basket/basket.h"
#include "basket/basket_commands.h"
#include "doubles/basket_views.h"
#include "doubles/scripted_ui.h"
#include "doubles/test_services.h"
#include "platform/rpc/rpc_server.h"
#include "serverlink/orvo_client_stub.h"
#include "service/shop_service.h"

namespace orvo {
namespace {

// The stock figures matter to the tests: 500 nails never run short, while a single drill makes the
// second one fail the stock check.
const char kItems[] =
    "number,description,category,retail_price,tax_code,stock,sku1,sku2,order_code,stock_picture,"
    "own_picture\n"
    "14,Nails,5,1.00,1,500,NAIL,,NL-14,0,0\n"
    "17,Drill,5,45.00,1,1,DRL,,DR-17,0,0\n";

// Each test gets its own shop database, server and client, built in SetUp from the bottom up:
// database, shop, service, RPC server, client stub, then terminal and sale. Calls made through
// `sale()` therefore travel over a real socket.
class LoopbackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time out of each other's directory.
    dir_ =
        std::filesystem::temp_directory_path() / ("orvo-basket-link-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_ / "pictures");
    const std::string db = (dir_ / "shop.db").string();
    ASSERT_TRUE(CreateShop(db).ok());
    ASSERT_TRUE(ImportItemsCsv(db, kItems).ok());
    auto shop = ShopServer::open({db, (dir_ / "pictures").string()});
    ASSERT_TRUE(shop.ok()) << shop.status().message();
    shop_ = std::move(*shop);
    service_ = std::make_unique<ShopService>(*shop_);
    ServeOrvo(server_, *service_);
    // Port 0 lets the system pick a free port; the number it returns is what the client binds to.
    auto port = server_.listen("127.0.0.1", 0);
    ASSERT_TRUE(port.ok());
    ASSERT_TRUE(api_.bind("127.0.0.1:" + std::to_string(*port)).ok());
    services_.ui = &ui_;
    services_.server = &api_;
    t_ = std::make_unique<Terminal>(services_);
    sale_ = std::make_unique<Sale>(Sale{*t_, view_, pole_});
    t_->live.setOption(kOptTax1Charged, 1);
    // The rate is in hundredths of a percent: 1750 is 17.5 %.
    t_->live.setOption(kOptTax1Rate, 1750);
  }
  void TearDown() override {
    // Order matters: the server calls the service and the service refers to the shop, so they go
    // in that order, and the directory only after the shop is gone. A test may already have
    // stopped the server, so this can be a second stop.
    server_.stop();
    service_.reset();
    shop_.reset();
    std::error_code ec;
    // With an error code passed, a failed removal does not throw out of the teardown.
    std::filesystem::remove_all(dir_, ec);
  }
  Terminal& t() { return *t_; }
  Sale& sale() { return *sale_; }

  std::filesystem::path dir_;
  std::unique_ptr<ShopServer> shop_;
  std::unique_ptr<ShopService> service_;
  rpc::RpcServer server_{rpc::PlainOnLoopback()};
  OrvoClientStub api_;
  ScriptedUi ui_{[](const std::string& f) { ADD_FAILURE() << f; }};
  TestServices services_;
  std::unique_ptr<Terminal> t_;
  RecordingBasketView view_;
  RecordingDisplay pole_;
  // Declared last so that it is destroyed first, since it refers to the terminal, the view and the
  // pole display above.
  std::unique_ptr<Sale> sale_;
};

TEST_F(LoopbackTest, NumberAndCodeLookupsAddPricedLines) {
  AddItem(sale(), 0, "14");
  // The unary plus hands the macro a plain value instead of a reference to the record's field.
  ASSERT_EQ(+t().basket.count, 1);
  EXPECT_EQ(+t().basket.itemNumbers[0], 14);
  EXPECT_STREQ(t().basket.descriptions[0], "Nails");
  EXPECT_EQ(+t().basket.tax1[0], 0.18f);  // 0.175 -> 0.179 -> 0.18
  EXPECT_EQ(+t().basket.grandTotal, 1.18f);

  // From here on the typed text is looked up as a code, so "DR-17" finds the drill by its order
  // code, and "99" below matches none.
  t().live.setOptionLong(kOptCodeEntry, 2);
  AddItem(sale(), 0, "DR-17");
  ASSERT_EQ(+t().basket.count, 2);
  EXPECT_EQ(+t().basket.itemNumbers[1], 17);
  EXPECT_TRUE(ui_.messages().empty());

  // One drill in stock and one in the basket: a second is refused.
  AddItem(sale(), 17);
  ASSERT_EQ(ui_.messages().size(), 1u);
  EXPECT_EQ(ui_.messages()[0].text, "Item out of stock");
  EXPECT_EQ(+t().basket.count, 2);

  AddItem(sale(), 0, "99");
  EXPECT_EQ(ui_.messages().back().text, "Invalid entry");
}

TEST_F(LoopbackTest, AGoneServerIsANetworkError) {
  // This first add proves that the link works, so the later error comes from stopping the server.
  AddItem(sale(), 0, "14");
  ASSERT_EQ(+t().basket.count, 1);
  server_.stop();
  AddItem(sale(), 14);
  ASSERT_EQ(ui_.messages().size(), 1u);
  // rfind with position 0 is a prefix test; the error code after "(0x" is left open.
  EXPECT_EQ(ui_.messages()[0].text.rfind("Network error: (0x", 0), 0u) << ui_.messages()[0].text;
  EXPECT_EQ(ui_.messages()[0].caption, "Problem");
  EXPECT_EQ(+t().basket.count, 1);
  // The wait box has to close on the failure path as well.
  EXPECT_FALSE(ui_.pleaseWaitOpen());
}

}  // namespace
}  // namespace orvo
