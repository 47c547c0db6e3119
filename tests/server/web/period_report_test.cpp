// The report page and its CSV agree with the stored rows: takings, tax per rate, discounts,
// refunds, per till and per payment type, summed here from the transactions themselves.
#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <regex>
#include <string>

#include "admin/shop_tls.h"
#include "csv/csv_reader.h"
#include "doubles/comma_locale.h"
#include "platform/base/number_text.h"
#include "shop/transaction_store.h"
#include "shop/web_user_store.h"
#include "shop_fixture.h"
#include "web/accounts.h"
#include "web/back_office.h"
#include "web/report_tables.h"
#include "web/sales_summary.h"
#include "web/transactions_csv.h"
#include "web_sign_in.h"

// Fontconfig (under Pango) keeps its configuration for the life of the process; the leak
// checker would count it as lost at exit.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace orvo::testing {
namespace {

// Shared by the tests that add the owner's account and by signIn, which must send the same text.
constexpr char kPassword[] = "correct horse battery";

// One line's amounts as plain inputs. The tax is given and not computed from a rate, so a test
// chooses the exact fractions that the report has to add up.
struct Line {
  std::int64_t item;
  float price, tax1, tax2, cost, discount;
};

// A sale as a till sends it, its totals the sums of its lines.
std::unique_ptr<TransactionRecord> TaxedSale(const char* till, std::int64_t proposed, int clerk,
                                             const char* payment, std::vector<Line> lines) {
  auto t = Sale({}, till, proposed);
  for (const Line& l : lines) {
    // Takes the next free slot and counts the line in one step; the arrays below are filled at
    // this same index.
    const int i = t->count++;
    t->itemNumbers[i] = l.item;
    WriteText(t->descriptions[i], "Line " + std::to_string(l.item));
    t->taxable[i] = l.price;
    t->tax1[i] = l.tax1;
    t->tax2[i] = l.tax2;
    t->cost[i] = l.cost;
    t->discount[i] = l.discount;
    // The discount is recorded beside the line but not taken off here, so price is what remains
    // after it. The line of 9.00 with taxes 1.575 and 0.45 comes to 11.025, whatever its discount.
    t->lineTotal[i] = l.price + l.tax1 + l.tax2;
    t->totalTaxable += l.price;
    t->totalTax1 += l.tax1;
    t->totalTax2 += l.tax2;
    t->totalCost += l.cost;
    t->totalDiscount += l.discount;
    t->grandTotal += t->lineTotal[i];
  }
  t->subtotal = t->totalTaxable;
  // The whole total goes to the one means of payment named. With "Refund" both fields stay zero,
  // and the amount is found through grandTotal and paymentType.
  t->paidCash = std::string(payment) == "Cash" ? t->grandTotal : 0;
  t->paidEft = std::string(payment) == "EFT" ? t->grandTotal : 0;
  t->clerk = clerk;
  WriteText(t->paymentType, payment);
  return t;
}

// The figures the report must show, summed from the stored rows of `day`.
struct Expected {
  // Takings, taxes and discounts are net of refunds, while refunds holds the refunded amount as a
  // positive sum, as the page shows it.
  double takings = 0, refunds = 0, tax1 = 0, tax2 = 0, discounts = 0;
  std::int64_t sales = 0, refundCount = 0;
  std::map<std::string, double> byTill, byPayment;
  std::map<std::string, std::pair<std::int64_t, std::int64_t>> numbers;  // first, last
};

// Recomputes the report's figures from the stored rows by a separate, simple path, so a mistake in
// the report's own summing shows up as a difference. Rows whose commit falls on another local day
// are left out.
Expected FromRows(const std::vector<TransactionRow>& rows, const std::string& day) {
  Expected e;
  for (const TransactionRow& t : rows) {
    if (web::LocalDate(t.committedAt) != day) continue;
    // Refund rows hold positive amounts, so the sign has to come from the flag. TILL2's sale of
    // 0.20 and refund of 11.025 together give -10.825.
    const double sign = t.refund ? -1 : 1;
    e.takings += sign * t.grandTotal;
    e.tax1 += sign * t.totalTax1;
    e.tax2 += sign * t.totalTax2;
    e.discounts += sign * t.totalDiscount;
    (t.refund ? e.refundCount : e.sales) += 1;
    if (t.refund) e.refunds += t.grandTotal;
    e.byTill[t.computer] += sign * t.grandTotal;
    e.byPayment[t.paymentType] += sign * t.grandTotal;
    // The first row seen for a till sets both ends to its number, and later rows widen the range,
    // so the order of the rows does not matter.
    auto [it, fresh] = e.numbers.try_emplace(t.computer, t.number, t.number);
    it->second.first = std::min(it->second.first, t.number);
    it->second.second = std::max(it->second.second, t.number);
  }
  return e;
}

// Expected amounts go through the shared money formatter, so both sides round in the same way
// before their texts are compared.
std::string Cents(double amount) { return FormatMoney(amount); }

// Whole cents of a CSV amount "-12.34", read without the process locale.
std::int64_t CentsOf(const std::string& text) {
  // Works on the digits as integers, without a floating-point parse: "-12.34" gives 12 * 100 + 34
  // = 1234 and then -1234. The text needs at least one digit before the point, or stoll throws.
  std::int64_t units = 0, cents = 0;
  char sign = '+';
  std::string rest = text;
  // The sign is kept apart because the units alone can lose it: "-0.50" has units of zero, and
  // minus zero as an integer is just zero.
  if (!rest.empty() && rest[0] == '-') sign = '-', rest.erase(0, 1);
  const auto dot = rest.find('.');
  units = std::stoll(rest.substr(0, dot));
  // Padding with zeros and cutting to two digits makes "2.5" count as 50 cents and not as 5.
  // Digits after the second are dropped, not rounded.
  if (dot != std::string::npos) cents = std::stoll((rest.substr(dot + 1) + "00").substr(0, 2));
  return (sign == '-' ? -1 : 1) * (units * 100 + cents);
}

// The cells of the page's table `name`, row by row.
std::vector<std::vector<std::string>> PageTable(const std::string& page, const std::string& name) {
  // Finds the table by its data-table attribute and reads it with two patterns, one for rows and
  // one for the cells in a row. A table that is not on the page gives no rows.
  std::vector<std::vector<std::string>> rows;
  const auto begin = page.find("data-table=\"" + name + "\"");
  if (begin == std::string::npos) return rows;
  // Cut at the table's own end, so that rows of the tables after it are not read as part of this
  // one.
  const std::string table = page.substr(begin, page.find("</table>", begin) - begin);
  // The class [\s\S] also matches line breaks, which a dot does not, and the lazy repeat stops at
  // the first closing tag, so that each match is one row.
  static const std::regex row(R"re(<tr>([\s\S]*?)</tr>)re");
  // Takes data cells that hold text alone; a cell with a tag inside, such as a link, does not
  // match and would shift the positions of those after it.
  static const std::regex cell(R"re(<td[^>]*>([^<]*)</td>)re");
  for (auto r = std::sregex_iterator(table.begin(), table.end(), row); r != std::sregex_iterator();
       ++r) {
    // A named copy, because the cell iterator keeps pointing into this string while it runs; a
    // temporary would be gone by then.
    const std::string cells = (*r)[1].str();
    std::vector<std::string> out;
    for (auto c = std::sregex_iterator(cells.begin(), cells.end(), cell);
         c != std::sregex_iterator(); ++c)
      out.push_back((*c)[1].str());
    // A heading row of th cells yields no data cells and is dropped here, so the row counts are
    // counts of data.
    if (!out.empty()) rows.push_back(out);
  }
  return rows;
}

std::map<std::string, std::string> Column(const std::vector<std::vector<std::string>>& rows,
                                          std::size_t key, std::size_t value) {
  // Turns two columns of a table into a lookup by name. Rows too short to have both are passed
  // over, and a repeated key keeps its last value.
  std::map<std::string, std::string> out;
  for (const auto& r : rows)
    if (r.size() > std::max(key, value)) out[r[key]] = r[value];
  return out;
}

class PeriodReportTest : public ShopFixture {
 protected:
  // Gives a client whose every request carries the session cookie, or null when the sign-in fails.
  // The owner's account must already have been added and the office started.
  std::unique_ptr<httplib::SSLClient> signIn(std::uint16_t port) {
    auto client = std::make_unique<httplib::SSLClient>("127.0.0.1", port);
    client->enable_server_certificate_verification(false);
    const std::string session = SignInSession(*client, "owner", kPassword);
    if (session.empty()) return nullptr;
    client->set_default_headers({{"Cookie", session}});
    return client;
  }
};

// Commits four transactions, sums them with FromRows and then asks the running office for the same
// day as page, summary CSV, transaction list and PDF. Each is compared with the sums from the
// rows, not with another output of the report.
TEST_F(PeriodReportTest, PageAndCsvAgreeWithTheStoredRows) {
  CommaLocale comma;
  // Two tills, two operators, cash and card, two tax rates, a discount and a refund.
  ASSERT_GE(shop_->commitSale(*TaxedSale(
                "TILL1", 1, 1, "Cash",
                {{1, 1.00f, 0.175f, 0, 0.40f, 0}, {13, 9.00f, 1.575f, 0.45f, 5.00f, 0.90f}})),
            21);
  // The till proposes 2, but the number it gets back is at least 21: the shop numbers the sale,
  // and the report's first and last numbers are checked against those stored ones.
  ASSERT_GE(shop_->commitSale(*TaxedSale("TILL1", 2, 3, "EFT", {{14, 1.00f, 0.20f, 0, 0, 0.10f}})),
            21);
  ASSERT_GE(shop_->commitSale(*TaxedSale("TILL2", 1, 3, "Cash", {{4, 0.20f, 0, 0, 0.05f, 0}})), 21);
  // Built like a sale, with positive amounts; committing it through commitRefund is what makes it
  // count against the takings.
  auto refund = TaxedSale("TILL2", 2, 1, "Refund", {{13, 9.00f, 1.575f, 0.45f, 5.00f, 0}});
  refund->refundForm = 1;
  ASSERT_GE(shop_->commitRefund(*refund), 21);

  auto c = Connection::open(db_, SqliteDb::Mode::kReadWrite);
  ASSERT_TRUE(c.ok());
  ASSERT_TRUE(web::AddWebUser(*c, "owner", kPassword).ok());
  auto rows = RecentTransactions(*c, 0, true);
  ASSERT_TRUE(rows.ok());
  ASSERT_EQ(rows->size(), 4u);
  // The day comes from a stored row and not from the clock, so the expected sums and the requests
  // speak of the same local day.
  const std::string day = web::LocalDate(rows->front().committedAt);
  const Expected e = FromRows(*rows, day);
  // Without a refund on that day, the refund figures below would agree merely by being zero.
  ASSERT_GT(e.refundCount, 0);

  ASSERT_TRUE(CreateShopTls(db_).ok());
  web::BackOfficeOptions options;
  options.database = db_;
  auto office = web::BackOffice::Start(options);
  ASSERT_TRUE(office.ok()) << office.status().message();
  auto client = signIn((*office)->port());
  ASSERT_TRUE(client);

  // Both ends of a period are included, so the same day twice asks for exactly that day.
  auto page = client->Get("/reports?from=" + day + "&to=" + day);
  ASSERT_TRUE(page && page->status == 200);
  auto csv = client->Get("/reports/summary.csv?from=" + day + "&to=" + day);
  ASSERT_TRUE(csv && csv->status == 200);
  EXPECT_EQ(csv->get_header_value("Content-Type"), "text/csv; charset=utf-8");
  auto records = ReadCsv(csv->body);
  ASSERT_TRUE(records.ok());
  // Figures are the records with two fields, name and amount; records of another width are passed
  // over.
  std::map<std::string, std::string> fromCsv;
  for (const CsvRecord& r : *records)
    if (r.fields.size() == 2) fromCsv[r.fields[0]] = r.fields[1];
  const auto fromPage = Column(PageTable(page->body, "summary"), 0, 1);

  const std::vector<std::pair<std::string, std::string>> want = {
      {"Takings", Cents(e.takings)},           {"Refunds", std::to_string(e.refundCount)},
      {"Refunds amount", Cents(e.refunds)},    {"Sales", std::to_string(e.sales)},
      {"Tax 1 collected", Cents(e.tax1)},      {"Tax 2 collected", Cents(e.tax2)},
      {"Discounts given", Cents(e.discounts)},
  };
  // A figure that is absent reads as "missing" and fails with its name, where a plain at() would
  // throw and end the test.
  for (const auto& [figure, amount] : want) {
    EXPECT_EQ(fromPage.count(figure) ? fromPage.at(figure) : "missing", amount) << figure;
    EXPECT_EQ(fromCsv.count(figure) ? fromCsv.at(figure) : "missing", amount) << figure;
  }

  const auto tills = PageTable(page->body, "tills");
  // Equal counts rule out an extra till on the page; the lookups below then fail on one that has
  // no stored rows.
  ASSERT_EQ(tills.size(), e.byTill.size());
  for (const auto& r : tills) {
    ASSERT_EQ(r.size(), 10u);
    // Cell 0 is the till, 5 its net takings, and 8 and 9 its lowest and highest transaction
    // numbers. Moving a column on the page means changing these positions.
    EXPECT_EQ(r[5], Cents(e.byTill.at(r[0]))) << r[0];
    EXPECT_EQ(r[8], std::to_string(e.numbers.at(r[0]).first)) << r[0];
    EXPECT_EQ(r[9], std::to_string(e.numbers.at(r[0]).second)) << r[0];
  }
  // Column 3 holds the amount. The refund has its own payment type, "Refund", so its -11.025 does
  // not lower the Cash line.
  const auto payments = Column(PageTable(page->body, "payments"), 0, 3);
  ASSERT_EQ(payments.size(), e.byPayment.size());
  for (const auto& [type, amount] : e.byPayment)
    EXPECT_EQ(payments.count(type) ? payments.at(type) : "missing", Cents(amount)) << type;

  // The period's list of transactions: every stored row once, its signed totals adding up.
  auto list = client->Get("/reports/transactions.csv?from=" + day + "&to=" + day);
  ASSERT_TRUE(list && list->status == 200);
  auto listed = ReadCsv(list->body);
  ASSERT_TRUE(listed.ok());
  ASSERT_EQ(listed->size(), 1 + static_cast<std::size_t>(e.sales + e.refundCount));
  const auto& head = listed->front().fields;
  // Columns are found by heading, so adding or moving one does not break the sums. If a heading is
  // absent, the position equals the width of the header row.
  const auto total = std::find(head.begin(), head.end(), "total") - head.begin();
  const auto tax1 = std::find(head.begin(), head.end(), "tax1") - head.begin();
  // Added up as whole cents, so that summing the rows brings in no binary fractions; the division
  // by 100 comes once, at the end.
  std::int64_t listedTakings = 0, listedTax1 = 0;
  for (std::size_t i = 1; i < listed->size(); ++i) {
    listedTakings += CentsOf((*listed)[i].fields.at(static_cast<std::size_t>(total)));
    listedTax1 += CentsOf((*listed)[i].fields.at(static_cast<std::size_t>(tax1)));
  }
  EXPECT_EQ(Cents(static_cast<double>(listedTakings) / 100), Cents(e.takings));
  EXPECT_EQ(Cents(static_cast<double>(listedTax1) / 100), Cents(e.tax1));

  // The day report as PDF holds the same figures in its text.
  auto pdf = client->Get("/reports/day.pdf?day=" + day);
  ASSERT_TRUE(pdf && pdf->status == 200);
  EXPECT_EQ(pdf->get_header_value("Content-Type"), "application/pdf");
  // A search backwards from position 0 can match there and nowhere else, so this asks whether the
  // body starts with the PDF mark.
  ASSERT_EQ(pdf->body.rfind("%PDF-", 0), 0u);
  const std::string pdfFile = dir_ + "/day.pdf";
  // The unnamed stream is closed at the end of this statement, so the file is complete before
  // pdftotext opens it.
  std::ofstream(pdfFile, std::ios::binary) << pdf->body;
  std::string text;
  // The text is read through a pipe from the pdftotext program, which has to be installed. If it
  // cannot run, text stays empty and the title check below fails.
  if (FILE* p = popen(("pdftotext -layout " + pdfFile + " -").c_str(), "r")) {
    char buf[4096];
    for (std::size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) text.append(buf, n);
    pclose(p);
  }
  EXPECT_NE(text.find("Day report of " + day), std::string::npos) << text;
  // The layout pads columns with a varying number of spaces, hence the repeat. The word boundary
  // keeps an amount such as 2.57 from matching the start of 2.575.
  const std::regex takingsLine("Takings +" + Cents(e.takings) + "\\b");
  EXPECT_TRUE(std::regex_search(text, takingsLine)) << text;
  for (const auto& [till, amount] : e.byTill)
    EXPECT_NE(text.find(till), std::string::npos) << till << "\n" << text;
  EXPECT_NE(text.find(Cents(e.tax1)), std::string::npos) << text;

  // The day before holds none of them.
  const std::string before = web::AddDays(day, -1);
  auto empty = client->Get("/reports/summary.csv?from=" + before + "&to=" + before);
  ASSERT_TRUE(empty && empty->status == 200);
  EXPECT_NE(empty->body.find("Takings,0.00"), std::string::npos) << empty->body;
}

// Needs no sales, since it looks at how a period is read from the address: the title shows the
// days chosen, and a bad period gives status 400 with a reason in the body.
TEST_F(PeriodReportTest, QuickPeriodsAndBadPeriodsWithTheirReasons) {
  ASSERT_TRUE(CreateShopTls(db_).ok());
  {
    // The block closes this connection once the account is stored, before the office opens the
    // same database.
    auto c = Connection::open(db_, SqliteDb::Mode::kReadWrite);
    ASSERT_TRUE(c.ok());
    ASSERT_TRUE(web::AddWebUser(*c, "owner", kPassword).ok());
  }
  web::BackOfficeOptions options;
  options.database = db_;
  auto office = web::BackOffice::Start(options);
  ASSERT_TRUE(office.ok()) << office.status().message();
  auto client = signIn((*office)->port());
  ASSERT_TRUE(client);
  // A refusal must hold on the page and on the downloads alike. The PDF refuses even a valid
  // period of two days, because it covers one.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/reports?from=2026-13-01&to=2026-12-31", "is not a day"},
      {"/reports?from=2026-12-31&to=2026-12-01", "ends before it starts"},
      {"/reports?from=2020-01-01&to=2026-12-31", "at most"},
      {"/reports/items.csv?from=x&to=2026-12-31", "is not a day"},
      {"/reports/day.pdf?from=2026-12-01&to=2026-12-02", "covers one day"},
      {"/reports/transactions.csv?from=2026-12-02&to=2026-12-01", "is not a period"},
      {"/reports?period=month&day=12", "is not a day"},
      {"/reports?period=week&day=x", "is not a day"},
  };
  // The quick links' periods: a month's last day, a week from Monday across a year's end.
  const std::vector<std::pair<std::string, std::string>> periods = {
      {"/reports?period=month&day=2026-02-10", "Report of 2026-02-01 to 2026-02-28"},
      {"/reports?period=month&day=2026-12-31", "Report of 2026-12-01 to 2026-12-31"},
      {"/reports?period=week&day=2026-12-31", "Report of 2026-12-28 to 2027-01-03"},
      {"/reports?period=day&day=2026-12-31", "Report of 2026-12-31<"},
      {"/reports?from=2026-12-30", "Report of 2026-12-30<"},
  };
  // 31 December 2026 is a Thursday, so its week runs from Monday the 28th to Sunday 3 January. The
  // "<" after a single day makes sure that no " to " follows the date, also where just the start
  // was given.
  for (const auto& [path, title] : periods) {
    auto res = client->Get(path);
    ASSERT_TRUE(res) << path;
    EXPECT_EQ(res->status, 200) << path;
    EXPECT_NE(res->body.find(title), std::string::npos) << path;
  }
  // Checks the reason as well as the status, so a request refused for another cause does not pass.
  for (const auto& [path, why] : cases) {
    auto res = client->Get(path);
    ASSERT_TRUE(res) << path;
    EXPECT_EQ(res->status, 400) << path;
    EXPECT_NE(res->body.find(why), std::string::npos) << path;
  }
}

// Names in the downloads come from imports and tills: a spreadsheet must take each as text,
// while numbers (refunds' negative ones too) stay numbers.
TEST(ReportDownloads, NamesThatLookLikeFormulasAreTextNumbersStayNumbers) {
  // The apostrophe goes inside the quotes and the cell's own quotes are doubled, while -12.50
  // starts with a minus too but stays bare because it is a number.
  web::ReportTable t;
  t.headings = {"item", "description", "takings"};
  t.rows = {{"7", "=HYPERLINK(\"http://x\")", "-12.50"}, {"8", "@SUM(A1)", "3.00"}};
  EXPECT_EQ(web::ReportTableCsv(t),
            "item,description,takings\r\n7,\"'=HYPERLINK(\"\"http://x\"\")\",-12.50\r\n"
            "8,'@SUM(A1),3.00\r\n");
  TransactionRow sale;
  sale.number = 4;
  sale.computer = "+TILL";
  sale.customerName = "-cmd";
  sale.note = "=1+1";
  sale.grandTotal = 2.5;
  // The total is set as a positive 2.5; this flag is what turns it into -2.50 in the line.
  sale.refund = true;
  const std::string line = web::TransactionsCsvLine(sale);
  EXPECT_NE(line.find(",'+TILL,"), std::string::npos) << line;
  EXPECT_NE(line.find(",'-cmd,"), std::string::npos) << line;
  // The note is the last column, so its cell is followed by the line's end and not by a comma.
  EXPECT_NE(line.find(",'=1+1\r\n"), std::string::npos) << line;
  EXPECT_NE(line.find(",-2.50,"), std::string::npos) << line;
}

}  // namespace
}  // namespace orvo::testing
