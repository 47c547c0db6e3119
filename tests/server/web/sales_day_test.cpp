// The Sales page and the transactions CSV of a day against the stored rows: the figures the
// database sums, the page of the list, the CSV sent in slices, and pages read on reader
// connections while the back office writes.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <map>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "admin/shop_tls.h"
#include "shop/transaction_page.h"
#include "shop/transaction_store.h"
#include "shop_fixture.h"
#include "web/accounts.h"
#include "web/back_office.h"
#include "web/html.h"
#include "web/sales_summary.h"
#include "web/transactions_csv.h"
#include "web_sign_in.h"

namespace orvo::testing {
namespace {

constexpr char kPassword[] = "correct horse battery";

// The process's zone for one test: one whose offset is not whole hours (+05:45), so that a
// sum by UTC hour would put sales in the wrong local hour and day.
class ZoneFor {
 public:
  explicit ZoneFor(const char* zone) {
    if (const char* was = std::getenv("TZ")) was_ = was;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~ZoneFor() {
    if (was_.empty())
      unsetenv("TZ");
    else
      setenv("TZ", was_.c_str(), 1);
    tzset();
  }

 private:
  std::string was_;
};

// Seconds since the epoch of a UTC text "yyyy-mm-ddThh:mm:ssZ".
std::int64_t EpochOf(const std::string& utc) {
  std::tm tm{};
  strptime(utc.c_str(), "%Y-%m-%dT%H:%M:%SZ", &tm);
  return timegm(&tm);
}

std::tm LocalOf(const std::string& utc) {
  const std::time_t t = EpochOf(utc);
  std::tm tm{};
  localtime_r(&t, &tm);
  return tm;
}

struct Figure {
  std::int64_t sales = 0, refunds = 0;
  double takings = 0;
};

void Add(Figure& f, const TransactionRow& t) {
  (t.refund ? f.refunds : f.sales) += 1;
  f.takings += t.refund ? -t.grandTotal : t.grandTotal;
}

class SalesDayTest : public ShopFixture {
 protected:
  void SetUp() override {
    ShopFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // The day's many sales of a few items would otherwise run out of stock.
    ASSERT_TRUE(SetSetting(db_, "sell_out_of_stock", "1").ok());
  }
  // Sales (every seventh a refund) spread over `day` and an hour on either side of it, by
  // three tills, two operators and two payment types; every eleventh marked inconsistent.
  void commitDay(const std::string& day, int count) {
    const std::int64_t from = EpochOf(web::LocalMidnightUtc(day)) - 3600;
    const std::int64_t to = EpochOf(web::LocalMidnightUtc(day, 1)) + 3600;
    const char* tills[] = {"TILL1", "TILL2", "TILL3"};
    std::int64_t proposed[3] = {0, 0, 0};
    for (int i = 0; i < count; ++i) {
      const int till = i % 3;
      auto t = Sale({1 + i % 5, 2}, tills[till], ++proposed[till],
                    0.25f * static_cast<float>(i % 9 + 1));
      t->clerk = i % 2 ? 3 : 1;
      WriteText(t->paymentType, i % 4 ? "Cash" : "EFT");
      if (i % 7 == 6) {
        WriteText(t->paymentType, "Refund");
        t->refundForm = 1;
        ASSERT_GE(shop_->commitRefund(*t), 21) << i;
      } else {
        ASSERT_GE(shop_->commitSale(*t), 21) << i;
      }
    }
    // The server stamps each with the time it is stored: spread them over the day as a
    // day's trade is.
    auto c = Connection::open(db_, SqliteDb::Mode::kReadWrite);
    ASSERT_TRUE(c.ok());
    for (int i = 0; i < count; ++i) {
      const std::time_t at = from + (to - from) * i / count;
      std::tm tm{};
      gmtime_r(&at, &tm);
      char text[32];
      std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
      auto u = c->stmt("UPDATE transactions SET committed_at = ?1 WHERE number = ?2");
      ASSERT_TRUE(u.ok());
      (*u)->bind(1, std::string(text)).bind(2, std::int64_t{i + 1});
      ASSERT_TRUE((*u)->run().ok());
    }
    ASSERT_TRUE(
        c->db().exec("UPDATE transactions SET inconsistent = 1 WHERE number % 11 = 0").ok());
  }

  std::vector<TransactionRow> storedRows() {
    auto c = Connection::open(db_, SqliteDb::Mode::kReadWrite);
    EXPECT_TRUE(c.ok());
    auto rows = RecentTransactions(*c, 0, false);
    EXPECT_TRUE(rows.ok());
    std::vector<TransactionRow> out(rows->rbegin(), rows->rend());
    return out;
  }

  std::unique_ptr<web::BackOffice> startOffice() {
    EXPECT_TRUE(CreateShopTls(db_).ok());
    auto c = Connection::open(db_, SqliteDb::Mode::kReadWrite);
    EXPECT_TRUE(c.ok());
    EXPECT_TRUE(web::AddWebUser(*c, "owner", kPassword).ok());
    web::BackOfficeOptions options;
    options.database = db_;
    auto office = web::BackOffice::Start(options);
    EXPECT_TRUE(office.ok()) << office.status().message();
    return office.ok() ? std::move(office).value() : nullptr;
  }

  std::unique_ptr<httplib::SSLClient> client(std::uint16_t port, const std::string& session) {
    auto c = std::make_unique<httplib::SSLClient>("127.0.0.1", port);
    c->enable_server_certificate_verification(false);
    if (!session.empty()) c->set_default_headers({{"Cookie", session}});
    return c;
  }
};

TEST_F(SalesDayTest, TheDaysSumsAndPagesAreTheStoredRows) {
  ZoneFor zone("Asia/Kathmandu");
  const std::string day = "2026-12-18";
  ASSERT_NO_FATAL_FAILURE(commitDay(day, 260));
  const std::vector<TransactionRow> rows = storedRows();
  ASSERT_EQ(rows.size(), 260u);

  // Summed here from the rows, by the local day and hour of each.
  Figure total;
  std::map<std::string, Figure> byTill, byPayment;
  std::map<std::int64_t, Figure> byOperator;
  std::array<Figure, 24> byHour{};
  std::vector<std::int64_t> numbers, inconsistent;
  double dayBefore = 0;
  for (const TransactionRow& t : rows) {
    const std::tm local = LocalOf(t.committedAt);
    char date[11];
    std::strftime(date, sizeof date, "%Y-%m-%d", &local);
    if (date == web::AddDays(day, -1)) dayBefore += t.refund ? -t.grandTotal : t.grandTotal;
    if (date != day) continue;
    Add(total, t);
    Add(byTill[t.computer], t);
    Add(byPayment[t.paymentType], t);
    Add(byOperator[t.clerk], t);
    Add(byHour[static_cast<std::size_t>(local.tm_hour)], t);
    numbers.push_back(t.number);
    if (t.inconsistent) inconsistent.push_back(t.number);
  }
  ASSERT_GT(numbers.size(), 200u);
  ASSERT_LT(numbers.size(), rows.size());  // some fell on the days either side
  ASSERT_GT(total.refunds, 0);

  const auto same = [](const Figure& want, const web::SalesFigure& got, const std::string& what) {
    EXPECT_EQ(got.sales, want.sales) << what;
    EXPECT_EQ(got.refunds, want.refunds) << what;
    EXPECT_NEAR(got.takings, want.takings, 1e-6) << what;
  };
  {
    auto c = Connection::open(db_, SqliteDb::Mode::kReadWrite);
    ASSERT_TRUE(c.ok());
    const std::string from = web::LocalMidnightUtc(day), to = web::LocalMidnightUtc(day, 1);
    auto each = SalesSumsBetween(*c, from, to, SalesGroup::kEach);
    auto minutes = SalesSumsBetween(*c, from, to, SalesGroup::kMinute);
    ASSERT_TRUE(each.ok() && minutes.ok());
    const web::SalesSummary s = web::SummaryOfSums(*each);
    Figure byMinutes;
    for (const SalesSums& g : *minutes) {
      byMinutes.sales += g.sales;
      byMinutes.refunds += g.refunds;
      byMinutes.takings += g.takings;
    }
    EXPECT_EQ(byMinutes.sales, total.sales);
    EXPECT_EQ(byMinutes.refunds, total.refunds);
    EXPECT_NEAR(byMinutes.takings, total.takings, 1e-6);
    same(total, s.total, "total");
    EXPECT_EQ(s.byTill.size(), byTill.size());
    for (const auto& [till, f] : byTill) same(f, s.byTill.at(till), till);
    EXPECT_EQ(s.byPayment.size(), byPayment.size());
    for (const auto& [type, f] : byPayment) same(f, s.byPayment.at(type), type);
    EXPECT_EQ(s.byOperator.size(), byOperator.size());
    for (const auto& [clerk, f] : byOperator)
      same(f, s.byOperator.at(clerk), std::to_string(clerk));
    for (std::size_t h = 0; h < 24; ++h) same(byHour[h], s.byHour[h], "hour " + std::to_string(h));
    std::int64_t marked = 0;
    for (const SalesSums& g : *each) marked += g.inconsistent;
    EXPECT_EQ(marked, static_cast<std::int64_t>(inconsistent.size()));
  }

  // The page: the count, the page asked for in number order with its lines, the
  // inconsistent ones alone, the day before in the chart.
  auto office = startOffice();
  ASSERT_TRUE(office);
  auto signIn = client(office->port(), "");
  const std::string session = SignInSession(*signIn, "owner", kPassword);
  ASSERT_FALSE(session.empty());
  auto c = client(office->port(), session);
  static const std::regex listed(
      R"re(<tr(?: class="refund")?><td class="num">(\d+)</td><td>(?:Sale|Refund)</td>)re");
  const auto numbersOf = [](const std::string& page) {
    std::vector<std::int64_t> out;
    for (auto m = std::sregex_iterator(page.begin(), page.end(), listed);
         m != std::sregex_iterator(); ++m)
      out.push_back(std::stoll((*m)[1].str()));
    return out;
  };
  const std::string count = std::to_string(numbers.size());
  struct Case {
    std::string query;
    std::vector<std::int64_t> want;
    std::string countText;
  };
  const std::vector<Case> cases = {
      {"", {numbers.begin(), numbers.begin() + 100}, count + " transactions; 1-100 shown."},
      {"&page=2",
       {numbers.begin() + 100, numbers.begin() + 200},
       count + " transactions; 101-200 shown."},
      {"&page=99",
       {numbers.begin() + 200, numbers.end()},
       count + " transactions; 201-" + count + " shown."},
      {"&inconsistent=1", inconsistent,
       std::to_string(inconsistent.size()) + " transactions; 1-" +
           std::to_string(inconsistent.size()) + " shown."},
  };
  for (const Case& k : cases) {
    auto page = c->Get("/sales?day=" + day + k.query);
    ASSERT_TRUE(page && page->status == 200) << k.query;
    EXPECT_EQ(numbersOf(page->body), k.want) << k.query;
    EXPECT_NE(page->body.find(k.countText), std::string::npos) << k.query;
    EXPECT_NE(page->body.find("Takings<b>" + web::Money(total.takings) + "</b>"), std::string::npos)
        << k.query;
  }
  auto first = c->Get("/sales?day=" + day);
  ASSERT_TRUE(first);
  // Each listed sale with its lines, under its own heading.
  EXPECT_NE(first->body.find("<td colspan=\"2\">item 2</td>"), std::string::npos);
  static const std::regex chart(R"re(id="by-day"[^>]*data-values="([^"]*)")re");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(first->body, m, chart));
  const std::string values = m[1].str();
  const auto lastTwo = values.substr(values.rfind(',', values.rfind(',') - 1) + 1);
  EXPECT_EQ(lastTwo, web::Money(dayBefore) + "," + web::Money(total.takings));
}

TEST_F(SalesDayTest, TheTransactionsCsvSentInSlicesIsTheOneBuiltInMemory) {
  const std::string day = web::LocalToday();
  // More than one slice of a thousand; four tills at once, as a shop's tills commit.
  std::vector<std::thread> tills;
  for (int till = 0; till < 4; ++till) {
    tills.emplace_back([this, till] {
      const std::string name = "TILL" + std::to_string(till + 1);
      for (int i = 1; i <= 263; ++i) {
        auto t = Sale({1 + i % 5}, name.c_str(), i, 0.5f * static_cast<float>(i % 7 + 1));
        if (shop_->commitSale(*t) < 21) ADD_FAILURE() << name << " " << i;
      }
    });
  }
  for (std::thread& t : tills) t.join();

  std::string inMemory;
  {
    auto c = Connection::open(db_, SqliteDb::Mode::kReadWrite);
    ASSERT_TRUE(c.ok());
    auto rows =
        TransactionsBetween(*c, web::LocalMidnightUtc(day), web::LocalMidnightUtc(day, 1), false);
    ASSERT_TRUE(rows.ok());
    ASSERT_EQ(rows->size(), 4u * 263u);
    inMemory = web::TransactionsCsvHead();
    for (const TransactionRow& t : *rows) inMemory += web::TransactionsCsvLine(t);
  }
  auto office = startOffice();
  ASSERT_TRUE(office);
  auto signIn = client(office->port(), "");
  const std::string session = SignInSession(*signIn, "owner", kPassword);
  ASSERT_FALSE(session.empty());
  auto c = client(office->port(), session);
  auto csv = c->Get("/reports/transactions.csv?period=day&day=" + day);
  ASSERT_TRUE(csv);
  ASSERT_EQ(csv->status, 200);
  EXPECT_EQ(csv->get_header_value("Transfer-Encoding"), "chunked");
  EXPECT_EQ(csv->get_header_value("Content-Type"), "text/csv; charset=utf-8");
  EXPECT_EQ(csv->body, inMemory);
  // A day without sales is the head alone.
  auto none = c->Get("/reports/transactions.csv?period=day&day=" + web::AddDays(day, -3));
  ASSERT_TRUE(none && none->status == 200);
  EXPECT_EQ(none->body, web::TransactionsCsvHead());
}

TEST_F(SalesDayTest, PagesReadOnReadersSeeEveryWriteAcknowledgedBeforeThem) {
  auto office = startOffice();
  ASSERT_TRUE(office);
  auto signIn = client(office->port(), "");
  const std::string session = SignInSession(*signIn, "owner", kPassword);
  ASSERT_FALSE(session.empty());
  signIn.reset();
  auto page = client(office->port(), session)->Get("/items/edit?number=1");
  ASSERT_TRUE(page && page->status == 200);
  const std::string csrf = CsrfOf(page->body);

  // Item 1 starts with 10 in stock; the writer adds one at a time while five readers look
  // (with the writer six connections: the server serves eight from one address, and a
  // kept-alive one it ends after 100 requests may still count while its reader reconnects).
  constexpr int kWrites = 40;
  std::atomic<int> acknowledged{0};
  std::atomic<bool> done{false};
  std::atomic<int> reads{0};
  static const std::regex stock(R"re(edit\?number=1">1</a>.*?data-label="Stock">(-?\d+)<)re");
  std::vector<std::thread> readers;
  for (int r = 0; r < 5; ++r) {
    readers.emplace_back([&] {
      auto c = client(office->port(), session);
      while (!done) {
        const int before = acknowledged;
        auto res = c->Get("/items?q=Apple%20Juice");
        if (!res || res->status != 200) {
          ADD_FAILURE() << "a read failed: "
                        << (res ? "status " + std::to_string(res->status) + " " + res->body
                                : httplib::to_string(res.error()));
          return;
        }
        std::smatch m;
        if (!std::regex_search(res->body, m, stock)) {
          ADD_FAILURE() << "no stock on the page";
          return;
        }
        const int shown = std::stoi(m[1].str());
        EXPECT_GE(shown, 10 + before);
        EXPECT_LE(shown, 10 + kWrites);
        ++reads;
      }
    });
  }
  auto writer = client(office->port(), session);
  for (int i = 1; i <= kWrites; ++i) {
    auto res = writer->Post(
        "/items/stock",
        httplib::Params{{"csrf", csrf}, {"number", "1"}, {"delta", "1"}, {"reason", "delivery"}});
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 303) << res->body;
    acknowledged = i;
  }
  done = true;
  for (std::thread& t : readers) t.join();
  EXPECT_GT(reads, kWrites);
  auto last = writer->Get("/items?q=Apple%20Juice");
  ASSERT_TRUE(last);
  if (!std::regex_search(last->body, stock)) ADD_FAILURE() << last->body;
  ASSERT_TRUE(last);
  std::smatch m;
  ASSERT_TRUE(std::regex_search(last->body, m, stock));
  EXPECT_EQ(m[1].str(), std::to_string(10 + kWrites));
}

}  // namespace
}  // namespace orvo::testing
