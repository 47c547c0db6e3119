// Customers' accounts in the back office, over HTTPS against a running shop server: payments
// and corrections go through the server's writer (balance, history, change log, journal) and
// are refused with nothing changed; a statement's figures agree with the stored rows; the
// customers' CSV goes out and comes back through the pages.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <cstdio>
#include <regex>
#include <string>
#include <thread>

#include "admin/shop_migrate.h"
#include "admin/shop_tls.h"
#include "doubles/comma_locale.h"
#include "journal/journal.h"
#include "journal/journal_verify.h"
#include "platform/base/number_text.h"
#include "shop/account_payments.h"
#include "shop/customer_store.h"
#include "shop_fixture.h"
#include "web/accounts.h"
#include "web/back_office.h"
#include "web/sales_summary.h"
#include "web_sign_in.h"

namespace orvo::testing {
namespace {

// Signs in to a back office as clerk or manager, posts the forms of the customers' pages, and
// compares the answers with rows read over separate database connections. The fixture ties that
// back office to the shop server of its base class, so web postings and sales committed directly
// through shop_ meet on the same accounts. A client has to sign in before it posts, because a post
// needs both the session cookie and the token read from a page. The migration test at the end uses
// no web server: it calls the store functions on a SQLite shop and again on its PostgreSQL copy.
constexpr char kPassword[] = "correct horse battery";

// The shop starts with four customers. The expected figures rest on customer 1 owing 100.00 and on
// customers 2 and 5 owing nothing, so a change of the fixture's customers moves the sums in these
// tests.
class CustomerAccounts : public ShopFixture {
 protected:
  void SetUp() override {
    ShopFixture::SetUp();
    // A skip or a fatal failure in the base SetUp returns from that function alone, so it has to
    // be asked for here before db_ and shop_ are used.
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_TRUE(CreateShopTls(db_).ok());
    {
      // The users are stored in a scope of their own, so this connection is closed before the back
      // office starts on the same database.
      auto c = Connection::open(db_, SqliteDb::Mode::kReadWrite);
      ASSERT_TRUE(c.ok());
      ASSERT_TRUE(web::AddWebUser(*c, "clerk", kPassword, web::Role::kClerk).ok());
      ASSERT_TRUE(web::AddWebUser(*c, "manager", kPassword, web::Role::kManager).ok());
    }
    web::BackOfficeOptions options;
    options.database = db_;
    // This gives the back office its writer. Without it a payment is answered with 503, as
    // WithoutTheRunningServerAPaymentIsRefused shows.
    options.shop = shop_.get();
    auto office = web::BackOffice::Start(options);
    ASSERT_TRUE(office.ok()) << office.status().message();
    office_ = std::move(*office);
  }
  void TearDown() override {
    // The back office was given a raw pointer to the shop server, so it has to be gone before the
    // base class takes its own parts down.
    office_.reset();
    ShopFixture::TearDown();
  }

  struct Client {
    std::unique_ptr<httplib::SSLClient> http;
    std::string csrf;
    // The form is taken by value, so the token is added to a copy and a caller's form, such as one
    // in the table of cases, stays as it was.
    httplib::Result post(const std::string& path, httplib::Params form) {
      form.emplace("csrf", csrf);
      return http->Post(path, form);
    }
  };
  // The order matters: the session comes first, then its cookie as a default header, and then a
  // page fetched with that cookie to read the token from. If the page can't be fetched, csrf stays
  // empty. The port is that of whatever office_ holds at the time of the call.
  Client signIn(const std::string& user) {
    Client c{std::make_unique<httplib::SSLClient>("127.0.0.1", office_->port()), {}};
    c.http->enable_server_certificate_verification(false);
    const std::string session = SignInSession(*c.http, user, kPassword);
    EXPECT_FALSE(session.empty()) << user;
    c.http->set_default_headers({{"Cookie", session}});
    auto page = c.http->Get("/customers");
    if (page) c.csrf = CsrfOf(page->body);
    return c;
  }

  // Each call opens a new connection, so a check sees what the servers have committed and shares
  // no state with an earlier check.
  std::unique_ptr<Connection> open() {
    auto c = Connection::open(db_, SqliteDb::Mode::kReadWrite);
    EXPECT_TRUE(c.ok());
    return c.ok() ? std::make_unique<Connection>(std::move(*c)) : nullptr;
  }
  // A customer that can't be read records a failure and gives -1, so the test goes on to its other
  // checks.
  double balance(std::int64_t customer) {
    auto c = open();
    auto row = CustomerByNumber(*c, customer);
    EXPECT_TRUE(row.ok() && *row);
    return row.ok() && *row ? (*row)->balance : -1;
  }
  // Takes the first column of the first row. The -1 for no row can't be mistaken for a result,
  // since count(*) is at least 0.
  std::int64_t count(const char* sql) {
    auto c = open();
    auto s = c->stmt(sql);
    EXPECT_TRUE(s.ok());
    std::int64_t n = -1;
    if ((*s)->step()) n = (*s)->int64(0);
    (*s)->reset();
    return n;
  }
  // A sale of `items` put on customer's account, or a refund of them paid back to it.
  void onAccount(std::int64_t customer, std::initializer_list<std::int64_t> items, bool refund) {
    // Both kinds take their proposed number from proposed_, so no two transactions made here
    // within a test propose the same one. The 3 passed for a refund is the repayment form that the
    // statement test selects as repayment_form = 3.
    auto t = refund ? Refund(items, 3, 0, "TILL1", ++proposed_) : Sale(items, "TILL1", ++proposed_);
    t->customerNumber = static_cast<std::int32_t>(customer);
    // The payment type decides whether a sale moves the account: the statement test commits a sale
    // for the same customer without this line and expects the balance to stay.
    if (!refund) WriteText(t->paymentType, "Credit");
    t->paidCash = 0;
    const std::int32_t r = refund ? shop_->commitRefund(*t) : shop_->commitSale(*t);
    // An answer below 21 is taken as a failed commit, here and at the other commits in these
    // tests. The assertion ends this helper but not the test that called it.
    ASSERT_GE(r, 21) << "answer " << r;
  }

  std::unique_ptr<web::BackOffice> office_;
  std::int64_t proposed_ = 0;
};

TEST_F(CustomerAccounts, APaymentAndACorrectionMoveTheBalanceWithHistoryChangeLogAndJournal) {
  Client clerk = signIn("clerk");
  Client manager = signIn("manager");
  ASSERT_DOUBLE_EQ(balance(1), 100.00);
  // Counted after the sign-ins and before the first posting, so the later check looks at the
  // difference and does not depend on what the journal already holds.
  const std::int64_t changes = count("SELECT count(*) FROM journal WHERE kind = 'change'");

  // The amount is typed with one decimal on purpose: 12.5 has to be read as 12.50, and the change
  // log below shows it with two decimals.
  auto paid = clerk.post(
      "/customers/payment",
      {{"number", "1"}, {"form", "cheque"}, {"amount", "12.5"}, {"note", "cheque 000123"}});
  ASSERT_TRUE(paid);
  EXPECT_EQ(paid->status, 303) << paid->body;
  EXPECT_DOUBLE_EQ(balance(1), 87.50);
  // The customer's last payment is stamped as the tills stamp the last use; a correction
  // leaves it.
  auto lastPayment = [&] {
    auto c = open();
    auto row = CustomerByNumber(*c, 1);
    return row.ok() && *row ? (*row)->lastPayment : std::string("(none)");
  };
  const std::string stamp = lastPayment();
  // The stamp has no gap between time and date: 14:0503/09/2027 is 14:05 followed by 03/09/2027.
  // The "(none)" of a failed read does not match, so it fails here too.
  EXPECT_TRUE(std::regex_match(stamp, std::regex(R"(\d\d:\d\d\d\d/\d\d/\d{4})"))) << stamp;
  auto fixed = manager.post("/customers/correction",
                            {{"number", "1"}, {"amount", "-2.50"}, {"reason", "price typo"}});
  ASSERT_TRUE(fixed);
  EXPECT_EQ(fixed->status, 303) << fixed->body;
  EXPECT_DOUBLE_EQ(balance(1), 85.00);
  EXPECT_EQ(lastPayment(), stamp);

  {
    auto c = open();
    // Ordered by id, the rows come in the order they were posted, so the first step has to give
    // the payment and the second the correction.
    auto s = c->stmt(
        "SELECT kind, form, amount, balance_before, balance_after, note, \"user\" FROM "
        "account_payments WHERE customer = 1 ORDER BY id");
    ASSERT_TRUE(s.ok());
    ASSERT_TRUE((*s)->step());
    EXPECT_EQ((*s)->text(0), "payment");
    EXPECT_EQ((*s)->text(1), "cheque");
    // A payment is typed as a positive amount and stored with its sign turned, while a correction
    // keeps the sign it was typed with. The balance after is thus the balance before plus the
    // amount in both rows: 100.00 - 12.50 = 87.50, then 87.50 - 2.50 = 85.00.
    EXPECT_DOUBLE_EQ((*s)->real(2), -12.50);
    EXPECT_DOUBLE_EQ((*s)->real(3), 100.00);
    EXPECT_DOUBLE_EQ((*s)->real(4), 87.50);
    EXPECT_EQ((*s)->text(5), "cheque 000123");
    EXPECT_EQ((*s)->text(6), "clerk");
    ASSERT_TRUE((*s)->step());
    EXPECT_EQ((*s)->text(0), "correction");
    EXPECT_DOUBLE_EQ((*s)->real(2), -2.50);
    EXPECT_DOUBLE_EQ((*s)->real(4), 85.00);
    EXPECT_EQ((*s)->text(5), "price typo");
    EXPECT_EQ((*s)->text(6), "manager");
    // A third row would mean that one of the two postings was stored twice.
    EXPECT_FALSE((*s)->step());
    (*s)->reset();
  }
  EXPECT_EQ(count("SELECT count(*) FROM web_changes WHERE \"user\" = 'clerk' AND what LIKE "
                  "'took a payment of 12.50 (cheque) from customer 1: balance 100.00 -> 87.50%'"),
            1);
  EXPECT_EQ(count("SELECT count(*) FROM web_changes WHERE \"user\" = 'manager' AND what LIKE "
                  "'corrected the balance of customer 1 by -2.50: balance 87.50 -> 85.00%'"),
            1);
  // Two change entries, and the journal the writer and the back office both append to is sound.
  EXPECT_EQ(count("SELECT count(*) FROM journal WHERE kind = 'change'"), changes + 2);
  {
    auto c = open();
    auto journal = journal::Journal::open(db_, false);
    ASSERT_TRUE(journal.ok());
    auto report = journal::VerifyJournal(*c, (*journal)->publicKey());
    ASSERT_TRUE(report.ok()) << report.status().message();
    // The message is built only when the check fails, so front() is not called on the empty list
    // of a sound journal.
    EXPECT_TRUE(report->sound()) << report->problems.front().what;
  }
  // The customer's page shows both in its balance history, newest first.
  auto page = clerk.http->Get("/customers/edit?number=1");
  ASSERT_TRUE(page);
  // The search starts at the history element, so the same words in the forms or captions above it
  // can't satisfy the checks on order.
  const std::string history = page->body.substr(page->body.find("id=\"history\""));
  const auto correction = history.find("Correction"), payment = history.find("Payment (cheque)");
  ASSERT_NE(correction, std::string::npos);
  ASSERT_NE(payment, std::string::npos);
  EXPECT_LT(correction, payment);
  EXPECT_NE(history.find("87.50"), std::string::npos);
  // A clerk's page has the payment form and no correction form, nor the customer's save.
  EXPECT_NE(page->body.find("action=\"/customers/payment\""), std::string::npos);
  EXPECT_EQ(page->body.find("action=\"/customers/correction\""), std::string::npos);
  EXPECT_EQ(page->body.find("action=\"/customers/save\""), std::string::npos);
}

TEST_F(CustomerAccounts, PaymentsWhileATillSellsOnTheSameAccountLoseNoMove) {
  Client clerk = signIn("clerk");
  std::atomic<bool> selling{true};
  std::atomic<int> sold{0};
  std::thread till([&] {
    // The thread counts its own proposed numbers from 1001 and leaves proposed_ alone, which is
    // not made for use from two threads.
    std::int64_t proposed = 1000;
    while (selling && sold < 200) {
      auto sale = Sale({14}, "TILL2", ++proposed);
      sale->customerNumber = 5;
      WriteText(sale->paymentType, "Credit");
      sale->paidCash = 0;
      // A refused sale ends the loop before it is counted, so sold holds just the sales that
      // reached the account and the sum below still applies.
      if (shop_->commitSale(*sale) < 21) break;
      ++sold;
    }
  });
  int paid = 0;
  for (int i = 0; i < 20; ++i) {
    auto r =
        clerk.post("/customers/payment", {{"number", "5"}, {"form", "cash"}, {"amount", "0.25"}});
    if (r && r->status == 303) ++paid;
  }
  selling = false;
  // The join has to come before the balance is read; otherwise a sale could be committed between
  // reading the balance and reading sold.
  till.join();
  EXPECT_EQ(paid, 20);
  // With no sale at all the sum below would prove nothing about the two writers together. With 40
  // sales and 20 payments, for example, it expects 40.00 - 5.00 = 35.00.
  EXPECT_GT(sold, 0);
  // Each sale added 1.00 and each payment took 0.25 off, whatever their order.
  EXPECT_NEAR(balance(5), sold * 1.00 - paid * 0.25, 0.001);
  // Sales on account are kept as transactions, so this table holds one row for each payment and
  // none for the till.
  EXPECT_EQ(count("SELECT count(*) FROM account_payments WHERE customer = 5"), paid);
}

// A back office started on its own, without the shop's running server, has no writer to take
// a payment: it says so and changes nothing.
TEST_F(CustomerAccounts, WithoutTheRunningServerAPaymentIsRefused) {
  web::BackOfficeOptions options;
  options.database = db_;
  auto alone = web::BackOffice::Start(options);
  ASSERT_TRUE(alone.ok()) << alone.status().message();
  // signIn connects to office_, so the lone back office takes its place for a while. The fixture's
  // own one keeps running inside alone.
  std::swap(office_, *alone);
  Client clerk = signIn("clerk");
  auto r = clerk.post("/customers/payment", {{"number", "1"}, {"form", "cash"}, {"amount", "5"}});
  // Swapped back before the first assertion that could leave the test, so TearDown finds the
  // fixture's back office and the lone one ends with this function.
  std::swap(office_, *alone);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 503);
  EXPECT_NE(r->body.find("running server"), std::string::npos);
  EXPECT_DOUBLE_EQ(balance(1), 100.00);
  EXPECT_EQ(count("SELECT count(*) FROM account_payments"), 0);
}

TEST_F(CustomerAccounts, RefusedPostingsChangeNothing) {
  Client clerk = signIn("clerk");
  Client manager = signIn("manager");
  // Both counts are taken after the sign-ins, so anything a sign-in may write is already in them
  // and a later difference can come only from the posts.
  const std::int64_t changes = count("SELECT count(*) FROM web_changes");
  const std::int64_t entries = count("SELECT count(*) FROM journal");
  struct Case {
    const char* what;
    // Null sends the form with the clerk's session but around Client::post, and so without the
    // token.
    Client* who;
    const char* path;
    httplib::Params form;
    // 422 stands for a form whose content is refused, 404 for an unknown customer, and 403 for a
    // missing token or a role that may not do this.
    int status;
    const char* says;  // a part of the page's message
  };
  // A case breaks one rule and is otherwise acceptable, so its message shows which check refused
  // it. The two large amounts reach different limits: 100000000.00 is too large in itself, while
  // 99999999.99 passes as an amount and is refused because 100.00 + 99999999.99 = 100000099.99 is
  // too much for an account.
  const Case cases[] = {
      {"zero",
       &clerk,
       "/customers/payment",
       {{"number", "1"}, {"form", "cash"}, {"amount", "0.00"}},
       422,
       "must not be zero"},
      {"negative payment",
       &clerk,
       "/customers/payment",
       {{"number", "1"}, {"form", "cash"}, {"amount", "-5"}},
       422,
       "must not be negative"},
      {"three decimals",
       &clerk,
       "/customers/payment",
       {{"number", "1"}, {"form", "cash"}, {"amount", "12.345"}},
       422,
       "more than two decimals"},
      {"a comma",
       &clerk,
       "/customers/payment",
       {{"number", "1"}, {"form", "cash"}, {"amount", "12,50"}},
       422,
       "use a point"},
      {"not a number",
       &clerk,
       "/customers/payment",
       {{"number", "1"}, {"form", "cash"}, {"amount", "ten"}},
       422,
       "a number such as 12.50"},
      {"empty",
       &clerk,
       "/customers/payment",
       {{"number", "1"}, {"form", "cash"}, {"amount", ""}},
       422,
       "is empty"},
      {"too large",
       &clerk,
       "/customers/payment",
       {{"number", "1"}, {"form", "cash"}, {"amount", "100000000.00"}},
       422,
       "too large"},
      {"unknown form",
       &clerk,
       "/customers/payment",
       {{"number", "1"}, {"form", "voucher"}, {"amount", "5"}},
       422,
       "by cheque or by card"},
      {"unknown customer",
       &clerk,
       "/customers/payment",
       {{"number", "999"}, {"form", "cash"}, {"amount", "5"}},
       404,
       "no such customer"},
      {"a clerk's correction",
       &clerk,
       "/customers/correction",
       {{"number", "1"}, {"amount", "-5"}, {"reason", "goodwill"}},
       403,
       ""},
      {"a correction without reason",
       &manager,
       "/customers/correction",
       {{"number", "1"}, {"amount", "-5"}, {"reason", "  "}},
       422,
       "needs its reason"},
      {"a balance past the limit",
       &manager,
       "/customers/correction",
       {{"number", "1"}, {"amount", "99999999.99"}, {"reason", "big"}},
       422,
       "more than an account"},
      {"no session's token",
       nullptr,
       "/customers/payment",
       {{"number", "1"}, {"form", "cash"}, {"amount", "5"}},
       403,
       ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // Without the form's token the post is refused before anything is looked at.
    auto r = k.who ? k.who->post(k.path, k.form) : clerk.http->Post(k.path, k.form);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, k.status);
    EXPECT_NE(r->body.find(k.says), std::string::npos) << r->body.substr(0, 3000);
    // The first letter is left out so that the text matches both at the start of a sentence and
    // inside one.
    EXPECT_NE(r->body.find("othing was changed"), std::string::npos);
  }
  EXPECT_DOUBLE_EQ(balance(1), 100.00);
  EXPECT_EQ(count("SELECT count(*) FROM account_payments"), 0);
  EXPECT_EQ(count("SELECT count(*) FROM web_changes"), changes);
  EXPECT_EQ(count("SELECT count(*) FROM journal"), entries);
  // A refused amount stays in the form to be put right.
  auto again = clerk.post("/customers/payment",
                          {{"number", "1"}, {"form", "card"}, {"amount", "12,50"}, {"note", "x"}});
  ASSERT_TRUE(again);
  EXPECT_NE(again->body.find("value=\"12,50\""), std::string::npos);
  EXPECT_NE(again->body.find("<option value=\"card\" selected>"), std::string::npos);
}

// The page's figure of element `id` ("<b id=...>12.50</b>").
std::string Figure(const std::string& page, const std::string& id) {
  // The id goes into the pattern as it stands, so it must hold no character with a meaning in a
  // regular expression. The capture runs to the next tag.
  const std::regex figure("id=\"" + id + "\">([^<]*)<");
  std::smatch m;
  // "(none)" equals no formatted amount, so a figure missing from the page fails the comparison
  // and is named in its message.
  return std::regex_search(page, m, figure) ? m[1].str() : "(none)";
}

TEST_F(CustomerAccounts, StatementFiguresAgreeWithTheStoredRows) {
  CommaLocale comma;  // the amounts, typed and shown, never follow the process locale
  Client manager = signIn("manager");
  onAccount(1, {4, 5}, false);  // 2.00 on account
  onAccount(1, {7}, false);     // 1.00
  ASSERT_EQ(
      manager.post("/customers/payment", {{"number", "1"}, {"form", "cash"}, {"amount", "20"}})
          ->status,
      303);
  onAccount(1, {4}, true);  // 1.00 back to the account
  ASSERT_EQ(manager
                .post("/customers/correction",
                      {{"number", "1"}, {"amount", "+0.35"}, {"reason", "delivery"}})
                ->status,
            303);
  // A cash sale of the customer's does not move the account.
  {
    // The payment type is left as Sale sets it, so this sale belongs to the customer but must
    // appear neither in the balance nor on the statement.
    auto cash = Sale({13}, "TILL1", ++proposed_);
    cash->customerNumber = 1;
    ASSERT_GE(shop_->commitSale(*cash), 21);
  }

  // The account's figures, summed here from the stored rows.
  auto c = open();
  auto sum = [&](const char* sql) {
    auto s = c->stmt(sql);
    EXPECT_TRUE(s.ok());
    double v = 0;
    if ((*s)->step()) v = (*s)->real(0);
    (*s)->reset();
    return v;
  };
  // Selecting by payment type keeps out the cash sale above, which has the same customer number.
  const double sales =
      sum("SELECT coalesce(sum(grand_total), 0) FROM transactions WHERE customer = 1 AND kind = "
          "'sale' AND payment_type = 'Credit'");
  const double refunds =
      sum("SELECT coalesce(sum(grand_total), 0) FROM transactions WHERE customer = 1 AND kind = "
          "'refund' AND repayment_form = 3");
  // Payments are stored negative and corrections with their own sign, so this gives -20.00 + 0.35
  // = -19.65. No customer is named because customer 1 has the only postings in this test.
  const double postings = sum("SELECT coalesce(sum(amount), 0) FROM account_payments");
  const double stored = balance(1);
  EXPECT_NEAR(stored, 100.00 + 3.00 - 20.00 - 1.00 + 0.35, 0.001);
  EXPECT_NEAR(sales, 3.00, 0.001);
  EXPECT_NEAR(refunds, 1.00, 0.001);
  // The opening balance is worked back from the stored one: 82.35 - (3.00 - 1.00 - 19.65) =
  // 100.00. The statement is so held against the rows and not against a fixed figure.
  const double opening = stored - (sales - refunds + postings);

  const std::string today = web::LocalToday();
  struct Period {
    const char* what;
    std::string from, to;
    double opening, closing;
    int entries;
  };
  // The five entries are two sales, a payment, a refund and a correction. A period before them has
  // to open and close at the opening balance, and one after them at the stored balance.
  const Period periods[] = {
      {"up to now", web::AddDays(today, -3), today, opening, stored, 5},
      {"long before", "2020-01-01", "2020-01-31", opening, opening, 0},
      {"after all of it", web::AddDays(today, 1), web::AddDays(today, 2), stored, stored, 0},
  };
  for (const Period& p : periods) {
    SCOPED_TRACE(p.what);
    auto page = manager.http->Get("/customers/statement?number=1&from=" + p.from + "&to=" + p.to);
    ASSERT_TRUE(page);
    ASSERT_EQ(page->status, 200) << page->body;
    EXPECT_EQ(Figure(page->body, "opening"), FormatMoney(p.opening));
    EXPECT_EQ(Figure(page->body, "closing"), FormatMoney(p.closing));
    // Each entry is a row between the opening and the closing ones.
    const std::string table = page->body.substr(page->body.find("id=\"statement\""));
    // The count runs from the statement table to the end of the page, so a later table whose rows
    // begin the same way would be counted too.
    std::size_t rows = 0;
    for (std::size_t at = table.find("<tr><td"); at != std::string::npos;
         at = table.find("<tr><td", at + 1))
      ++rows;
    // The two extra rows are the opening and closing ones: 7 rows for the five entries, 2 for an
    // empty period.
    EXPECT_EQ(rows, static_cast<std::size_t>(p.entries) + 2);
    EXPECT_EQ(page->body.find("not what the history adds up to"), std::string::npos);
  }
  // The entries in their order with the running balance.
  auto page = manager.http->Get("/customers/statement?number=1&from=" + today + "&to=" + today);
  ASSERT_TRUE(page);
  // The four answers are gathered in one string so that a failure shows at once which entry is
  // absent: a missing payment would read 1 0 1 1.
  std::string order;
  for (const char* what :
       {"Sale on account", "Payment (cash)", "Refund to the account", "Correction"})
    order += std::to_string(page->body.find(what) != std::string::npos) + " ";
  EXPECT_EQ(order, "1 1 1 1 ");
  EXPECT_LT(page->body.find("Payment (cash)"), page->body.find("Refund to the account"));
  // The running balance at that point is 100.00 + 2.00 + 1.00 - 20.00 = 83.00, a figure that is
  // neither the opening nor the closing one.
  EXPECT_NE(page->body.find(">83.00<"), std::string::npos);  // after the payment
  EXPECT_EQ(page->body.find("Sale (Cash)"), std::string::npos);

  // The PDF has the same figures.
  auto pdf = manager.http->Get("/customers/statement.pdf?number=1&from=" + today + "&to=" + today);
  ASSERT_TRUE(pdf);
  ASSERT_EQ(pdf->status, 200);
  EXPECT_EQ(pdf->get_header_value("Content-Type"), "application/pdf");
  const std::string file = dir_ + "/statement.pdf";
  {
    std::FILE* f = std::fopen(file.c_str(), "wb");
    ASSERT_TRUE(f);
    std::fwrite(pdf->body.data(), 1, pdf->body.size(), f);
    std::fclose(f);
  }
  std::string text;
  // This needs the pdftotext program on the path. Without it the shell still starts but text stays
  // empty, and the checks below fail. The last dash sends the text to standard output, where the
  // pipe reads it.
  if (FILE* p = popen(("pdftotext -layout " + file + " -").c_str(), "r")) {
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) text.append(buf, n);
    pclose(p);
  }
  EXPECT_NE(text.find("Statement of account"), std::string::npos) << text;
  EXPECT_NE(text.find(FormatMoney(opening)), std::string::npos) << text;
  EXPECT_NE(text.find(FormatMoney(stored)), std::string::npos) << text;
  EXPECT_NE(text.find("Refund to the account"), std::string::npos) << text;

  // Bad asks are refused with their reason.
  for (const auto& [ask, status] : std::vector<std::pair<std::string, int>>{
           {"number=1&from=2027-13-01&to=2027-12-01", 400},
           {"number=1&from=" + today + "&to=" + web::AddDays(today, -1), 400},
           {"number=999", 404},
           {"number=abc", 404}}) {
    SCOPED_TRACE(ask);
    auto r = manager.http->Get("/customers/statement?" + ask);
    ASSERT_TRUE(r);
    // A date that does not exist and a period that ends before it begins are bad requests, while a
    // number that is unknown or no number at all is answered as a customer not found.
    EXPECT_EQ(r->status, status);
  }
}

// The whole line of `csv` that starts with `start`, its line end included.
std::string LineOf(const std::string& csv, const std::string& start) {
  // The leading line feed ties the match to the start of a line, so "3," can't match inside "13,";
  // it also means that the first line, the header, is not found. With that line feed at 10 and the
  // next at 30, the 20 characters from 11 to 30 are returned, the line end among them. A last line
  // without a line end is returned up to the end of the text.
  const auto at = csv.find("\n" + start);
  if (at == std::string::npos) return {};
  return csv.substr(at + 1, csv.find('\n', at + 1) - at);
}

TEST_F(CustomerAccounts, CustomersGoOutAsCsvAndComeBackThroughThePreview) {
  Client manager = signIn("manager");
  auto exported = manager.http->Get("/customers/export.csv");
  ASSERT_TRUE(exported);
  ASSERT_EQ(exported->status, 200);
  EXPECT_NE(exported->get_header_value("Content-Disposition").find("customers.csv"),
            std::string::npos);
  const std::string csv = exported->body;
  EXPECT_NE(csv.find("SMITH JOHN"), std::string::npos);

  // The same file back: every row unchanged, nothing to store.
  auto upload = [&](const std::string& text) {
    // The file goes as multipart data and not through Client::post, so the token has to be sent as
    // a part of its own.
    httplib::MultipartFormDataItems parts = {{"csrf", manager.csrf, "", ""},
                                             {"file", text, "customers.csv", "text/csv"}};
    return manager.http->Post("/customers/import", parts);
  };
  auto same = upload(csv);
  ASSERT_TRUE(same);
  ASSERT_EQ(same->status, 200) << same->body;
  EXPECT_NE(same->body.find("0 new customer(s), 0 known customer(s) replaced, 4 unchanged"),
            std::string::npos)
      << same->body;

  // A till puts a sale on customer 2's account after the export: the import replaces the
  // customer's details but not the account the server keeps.
  onAccount(2, {4, 4, 4}, false);  // three lines of 1.00
  std::string changed = csv;
  // 13 is the length of the old name. Customer 2's row now differs in its name alone.
  changed.replace(changed.find("SMITHERS ANNE"), 13, "SMITHERS ANNA");
  // A new customer: customer 3's line under another number and name.
  const std::string jones = LineOf(csv, "3,JONES MARY,");
  ASSERT_FALSE(jones.empty()) << csv;
  // The rest of the Jones line brings its other fields and its line end along, so the new customer
  // takes over that credit limit. The export has to end with a line end, or this text would run on
  // from its last row.
  changed += "7,NEW SHOP LTD," + jones.substr(std::string("3,JONES MARY,").size());
  auto preview = upload(changed);
  ASSERT_TRUE(preview);
  ASSERT_EQ(preview->status, 200) << preview->body;
  EXPECT_NE(preview->body.find("1 new customer(s), 1 known customer(s) replaced, 3 unchanged"),
            std::string::npos)
      << preview->body;
  EXPECT_EQ(count("SELECT count(*) FROM customers"), 4);  // a preview stores nothing
  std::smatch key;
  // The match keeps iterators into the preview's body, so preview must stay alive and unchanged as
  // long as key is used.
  ASSERT_TRUE(
      std::regex_search(preview->body, key, std::regex("name=\"upload\" value=\"([^\"]+)\"")));
  // Just the key is sent back and not the file, so the server applies the upload it kept from the
  // preview.
  auto applied = manager.post("/customers/import/apply", {{"upload", key[1].str()}});
  ASSERT_TRUE(applied);
  ASSERT_EQ(applied->status, 200) << applied->body;
  EXPECT_NE(applied->body.find("1 customer(s) added, 1 replaced, 3 unchanged"), std::string::npos)
      << applied->body;
  {
    auto c = open();
    auto anna = CustomerByNumber(*c, 2);
    ASSERT_TRUE(anna.ok() && *anna);
    EXPECT_EQ((*anna)->name, "SMITHERS ANNA");
    // The 3.00 and the one transaction come from the sale made after the export. Values taken from
    // the file would put the account back to its state before that sale.
    EXPECT_NEAR((*anna)->balance, 3.00, 0.001);
    EXPECT_EQ((*anna)->transactions, 1);
    auto added = CustomerByNumber(*c, 7);
    ASSERT_TRUE(added.ok() && *added);
    EXPECT_EQ((*added)->name, "NEW SHOP LTD");
    EXPECT_DOUBLE_EQ((*added)->creditLimit, 2000.00);
  }
  EXPECT_EQ(count("SELECT count(*) FROM web_changes WHERE \"user\" = 'manager' AND what = "
                  "'imported customers from a CSV file: 1 added, 1 replaced, 3 unchanged'"),
            1);
  // A preview is imported once; a bad file is refused naming its line.
  auto twice = manager.post("/customers/import/apply", {{"upload", key[1].str()}});
  ASSERT_TRUE(twice);
  // The first apply used up the key, so sending it again is a conflict and not a second import.
  EXPECT_EQ(twice->status, 409);
  std::string bad = csv;
  bad += "8,X," + jones.substr(std::string("3,JONES MARY,").size());  // a name too short
  auto refused = upload(bad);
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 422);
  EXPECT_NE(refused->body.find("Nothing was imported"), std::string::npos);
  // The four customers of the start and the one added above: the refused file has stored none of
  // its rows.
  EXPECT_EQ(count("SELECT count(*) FROM customers"), 5);
  // A clerk may neither export nor import.
  Client clerk = signIn("clerk");
  EXPECT_EQ(clerk.http->Get("/customers/export.csv")->status, 403);
  EXPECT_EQ(clerk.post("/customers/import/apply", {{"upload", "x"}})->status, 403);
}

// A shop's payments on account move into PostgreSQL with it, and the next one is numbered after
// them.
TEST(CustomerAccountsMigration, PaymentsMoveWithTheShop) {
  if (!PostgresBackend()) GTEST_SKIP() << "moves a shop into PostgreSQL";
  PgTestServer& pg = PgTestServer::Get();
  if (!pg.up()) GTEST_SKIP() << pg.why();
  const std::string dir = MakeTempDir();
  const std::string db = dir + "/shop.db";
  ASSERT_TRUE(CreateShop(db).ok());
  ASSERT_TRUE(ImportCustomersCsv(db, kCustomersCsv).ok());
  // The amount is in hundredths, so 1050 is 10.50. Customer 1 starts at 100.00 and this first
  // posting leaves 89.50.
  AccountPosting pay{1, kAccountPayment, "card", 1050, "first", "clerk", "2027-01-03T09:00:00Z"};
  {
    auto c = Connection::open(db, SqliteDb::Mode::kReadWrite);
    ASSERT_TRUE(c.ok());
    ASSERT_TRUE(PostAccountPayment(*c, pay).ok());
  }
  const std::string target = pg.createDatabase();
  ASSERT_FALSE(target.empty());
  auto moved = MigrateShop(db, target);
  ASSERT_TRUE(moved.ok()) << moved.status().message();
  // Stays false if the migration does not report the table at all, or reports it with any number
  // of rows other than one.
  bool seen = false;
  for (const MigratedTable& t : *moved)
    if (t.name == "account_payments") seen = t.rows == 1;
  EXPECT_TRUE(seen);
  {
    // The scope closes this connection before the database is dropped, since PostgreSQL by default
    // refuses to drop a database that still has sessions.
    auto c = Connection::open(target, SqliteDb::Mode::kReadWrite);
    ASSERT_TRUE(c.ok());
    pay.note = "second";
    ASSERT_TRUE(PostAccountPayment(*c, pay).ok());
    auto rows = AccountPaymentsOf(*c, 1);
    ASSERT_TRUE(rows.ok());
    ASSERT_EQ(rows->size(), 2u);
    EXPECT_EQ((*rows)[0].note, "first");
    // The first row came over with its id, so the numbering in the new database has to go on after
    // it and not start again.
    EXPECT_LT((*rows)[0].id, (*rows)[1].id);
    // The second payment starts from the balance that was moved: 89.50 - 10.50 = 79.00.
    EXPECT_DOUBLE_EQ((*rows)[1].balanceAfter, 79.00);
  }
  pg.dropDatabase(target);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace orvo::testing
