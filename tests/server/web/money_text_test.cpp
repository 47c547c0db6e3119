// One money text everywhere: the halves whose double lies just below or above the half (2.675
// is 2.67499..., 1.005 is 1.00499..., 0.005 is 0.00500...) come out the same from the till's
// formatter and its pole display, the server's log of a retry, the CSV files and the back
// office's pages, under a locale whose decimal point is a comma.
#include <gtest/gtest.h>

#include "csv/shop_csv.h"
#include "doubles/comma_locale.h"
#include "peripherals/pole_display.h"
#include "platform/base/number_text.h"
#include "service/replay_rule.h"
#include "web/html.h"
#include "web/views.h"

namespace orvo {
namespace {

// The CSV field `column` of the only row of `csv`.
std::string CsvField(const std::string& csv, const std::string& column) {
  const auto eol = csv.find('\n');
  const std::string header = csv.substr(0, eol), row = csv.substr(eol + 1);
  auto field = [](const std::string& line, int k) {
    std::size_t from = 0;
    for (int i = 0; i < k; ++i) from = line.find(',', from) + 1;
    return line.substr(from, line.find_first_of(",\r\n", from) - from);
  };
  int k = 0;
  for (std::size_t at = 0; field(header, k) != column; ++k) {
    at = header.find(',', at);
    if (at == std::string::npos) return "<no column " + column + ">";
    ++at;
  }
  return field(row, k);
}

TEST(MoneyText, HalvesAreTheSameTextForTillCsvAndWeb) {
  const CommaLocale comma;
  ASSERT_EQ(comma.failure(), "");
  struct Case {
    double amount;
    const char* text;
  };
  const Case cases[] = {
      {0.005, "0.01"}, {2.675, "2.67"}, {1.005, "1.00"}, {-2.675, "-2.67"}, {1234.5, "1234.50"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Till: the formatter, printf-style texts and the pole display's line.
    EXPECT_EQ(FormatMoney(c.amount), c.text);
    EXPECT_EQ(CFormat("%.2f", c.amount), c.text);
    EXPECT_EQ(PoleItemLineText("Nails", c.amount), std::string("Nails ") + c.text);

    // CSV: an item's price and a customer's balance as exported.
    ItemRow item;
    item.number = 1;
    item.description = "Nails";
    item.retailPrice = c.amount;
    EXPECT_EQ(CsvField(ItemsToCsv({item}), "retail_price"), c.text);
    CustomerRow customer;
    customer.number = 1;
    customer.name = "SMITH";
    customer.balance = c.amount;
    EXPECT_EQ(CsvField(CustomersToCsv({customer}), "balance"), c.text);

    // Server: the log's text of a retried sale's payment.
    PaymentFields pay;
    pay.type = "Cash";
    pay.cash = c.amount;
    EXPECT_NE(DescribePayment(false, pay).find(std::string("(cash ") + c.text + ","),
              std::string::npos)
        << DescribePayment(false, pay);

    // Web: the money text and the item list's retail price cell.
    EXPECT_EQ(web::Money(c.amount), c.text);
    web::ItemListView list;
    list.items = {item};
    const std::string page = web::RenderItemList(list, "token");
    EXPECT_NE(page.find(std::string("<td class=\"num\">") + c.text + "</td>"), std::string::npos)
        << page;
  }
}

}  // namespace
}  // namespace orvo
