// The items CSV of the back office sent in slices as it is read: the same file as the one
// built whole in memory, across slice boundaries, formula-looking cells made text in each.
#include <gtest/gtest.h>
#include <httplib.h>

#include <string>

#include "admin/shop_admin.h"
#include "admin/shop_tls.h"
#include "csv/shop_csv.h"
#include "csv/spreadsheet_csv.h"
#include "shop/item_store.h"
#include "shop_fixture.h"
#include "web/accounts.h"
#include "web/back_office.h"
#include "web_sign_in.h"

namespace orvo::testing {
namespace {

constexpr char kPassword[] = "correct horse battery";

class ItemsExportTest : public ShopFixture {};

TEST_F(ItemsExportTest, TheExportSentInSlicesIsTheOneBuiltInMemory) {
  // Two slices and a part of a third, with cells a spreadsheet would run as formulas.
  std::string csv = "number,description,category,retail_price,tax_code,stock,sku1\n";
  for (int n = 100; n < 100 + 2345; ++n) {
    std::string description = n % 97 == 0   ? "=HYPERLINK(\"x\")"
                              : n % 89 == 0 ? "+1 spare, \"big\""
                                            : "Part " + std::to_string(n);
    std::string quoted;
    for (char ch : description) quoted += ch == '"' ? std::string("\"\"") : std::string(1, ch);
    csv += std::to_string(n) + ",\"" + quoted + "\",2,1.25,1,5,SK" + std::to_string(n) + "\n";
  }
  auto imported = ImportItemsCsv(db_, csv);
  ASSERT_TRUE(imported.ok()) << imported.status().message();
  std::string inMemory;
  {
    auto c = Connection::open(db_, SqliteDb::Mode::kReadWrite);
    ASSERT_TRUE(c.ok());
    ASSERT_TRUE(web::AddWebUser(*c, "owner", kPassword).ok());
    auto rows = AllItems(*c);
    ASSERT_TRUE(rows.ok());
    ASSERT_GT(rows->size(), 2345u);
    auto safe = CsvForSpreadsheets(ItemsToCsv(*rows));
    ASSERT_TRUE(safe.ok());
    inMemory = *safe;
  }
  ASSERT_NE(inMemory.find("'=HYPERLINK"), std::string::npos);

  ASSERT_TRUE(CreateShopTls(db_).ok());
  web::BackOfficeOptions options;
  options.database = db_;
  auto office = web::BackOffice::Start(options);
  ASSERT_TRUE(office.ok()) << office.status().message();
  httplib::SSLClient client("127.0.0.1", (*office)->port());
  client.enable_server_certificate_verification(false);
  const std::string session = SignInSession(client, "owner", kPassword);
  ASSERT_FALSE(session.empty());
  auto res = client.Get("/items/export.csv", {{"Cookie", session}});
  ASSERT_TRUE(res);
  ASSERT_EQ(res->status, 200);
  EXPECT_EQ(res->get_header_value("Transfer-Encoding"), "chunked");
  EXPECT_EQ(res->body, inMemory);
}

}  // namespace
}  // namespace orvo::testing
