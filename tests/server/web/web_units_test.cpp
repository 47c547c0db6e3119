// The back office's pieces without a browser: cookies, escaping, money texts, the sign-in
// rule with its lockout, form checks and the refusal of a save over someone else's change.
#include <gtest/gtest.h>
#include <unistd.h>

#include <clocale>
#include <filesystem>
#include <thread>

#include "csv/shop_csv.h"
#include "pg_test_server.h"
#include "shop/web_user_store.h"
#include "web/accounts.h"
#include "web/cookies.h"
#include "web/html.h"
#include "web/row_form.h"
#include "web/sales_summary.h"
#include "web/sessions.h"
#include "web/views.h"

namespace orvo::web {
namespace {

// The table fixes the parsing rules. Space around names and values is trimmed and a surrounding
// pair of double quotes is dropped, so ` c = "3" ` gives c as 3. The first of two equal names
// wins, so "a=1; a=2" keeps 1. A piece without an equals sign or with an empty name is skipped,
// while "b=" stays as a cookie with an empty value.
TEST(WebCookies, PairsQuotesAndJunk) {
  struct Case {
    const char* header;
    std::map<std::string, std::string> want;
  };
  const Case cases[] = {
      {"", {}},
      {"orvo_session=abc", {{"orvo_session", "abc"}}},
      {" a=1;b=2 ; c = \"3\" ", {{"a", "1"}, {"b", "2"}, {"c", "3"}}},
      {"a=1; a=2", {{"a", "1"}}},
      {"noequals; =x; ;;b=", {{"b", ""}}},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseCookies(c.header), c.want) << c.header;
}

TEST(WebHtml, EscapesEveryMarkupCharacter) {
  EXPECT_EQ(Escape("<a href=\"x\">'&'</a>"),
            "&lt;a href=&quot;x&quot;&gt;&#39;&amp;&#39;&lt;/a&gt;");
}

TEST(WebHtml, MoneyIgnoresTheProcessLocale) {
  const char* old = std::setlocale(LC_NUMERIC, nullptr);
  // setlocale returns a pointer to storage that a later call may overwrite, so the name is copied
  // before the locale changes.
  const std::string saved = old ? old : "C";
  std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
  EXPECT_EQ(Money(1234.5), "1234.50");
  EXPECT_EQ(Money(-0.05), "-0.05");
  // The tills' text of the stored double, not a rounding of its cents (2.675 is 2.67499...).
  EXPECT_EQ(Money(2.675), "2.67");
  // The locale belongs to the whole process, so it is put back for the tests that run after this
  // one.
  std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(WebSessions, IdleSessionsEndAndTokensAreUnguessable) {
  // A one-second idle limit keeps the wait further down short.
  SessionTable table(std::chrono::seconds(1));
  const Session s = table.create("owner");
  EXPECT_EQ(s.token.size(), 64u);
  EXPECT_NE(s.token, s.csrf);
  ASSERT_TRUE(table.find(s.token).has_value());
  EXPECT_EQ(table.find(s.token)->csrf, s.csrf);
  EXPECT_FALSE(table.find("").has_value());
  // Dropping the first character leaves 63 of the 64, and such a partial token must find nothing.
  EXPECT_FALSE(table.find(s.token.substr(1)).has_value());
  // The sleep outlasts the limit by 100 ms, with no lookup of the token in between.
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  EXPECT_FALSE(table.find(s.token).has_value());
  const Session t = table.create("owner");
  table.remove(t.token);
  EXPECT_FALSE(table.find(t.token).has_value());
  EXPECT_TRUE(SameToken(t.csrf, t.csrf));
  EXPECT_FALSE(SameToken(t.csrf, s.csrf));
  // Two empty tokens count as different, so a form without a token cannot match a session side
  // that has none either.
  EXPECT_FALSE(SameToken("", ""));
}

// On the PostgreSQL backend (ORVO_TEST_BACKEND=postgres) the shop is a new database there.
class WebAccounts : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id in the directory name keeps test processes that run at the same time out of
    // each other's files.
    dir_ = std::filesystem::temp_directory_path() / ("orvo-web-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
    target_ = (dir_ / "shop.db").string();
    if (testing::PostgresBackend()) {
      testing::PgTestServer& pg = testing::PgTestServer::Get();
      // GTEST_SKIP returns from SetUp here, so db_ stays null. The test body is then not run, but
      // TearDown still is.
      if (!pg.up()) GTEST_SKIP() << pg.why();
      target_ = pg.createDatabase();
      ASSERT_FALSE(target_.empty());
    }
    auto c = Connection::open(target_, SqliteDb::Mode::kCreate);
    ASSERT_TRUE(c.ok()) << c.status().message();
    ASSERT_EQ(c->postgres(), testing::PostgresBackend());
    db_ = std::make_unique<Connection>(std::move(c).value());
    // Tests of this fixture start with this one account, and sign in or look it up by these exact
    // texts.
    ASSERT_TRUE(AddWebUser(*db_, "owner", "right-password").ok());
  }
  void TearDown() override {
    // The connection must be closed first: PostgreSQL refuses to drop a database that still has
    // connections, and the SQLite file should not be deleted while it is open.
    db_.reset();
    if (testing::PostgresBackend() && !target_.empty())
      testing::PgTestServer::Get().dropDatabase(target_);
    std::filesystem::remove_all(dir_);
  }
  std::filesystem::path dir_;
  std::string target_;
  std::unique_ptr<Connection> db_;
};

TEST_F(WebAccounts, StoresAnArgon2idHashNeverThePassword) {
  auto u = WebUserByName(*db_, "owner");
  ASSERT_TRUE(u.ok() && u->has_value());
  // rfind with position 0 looks for the text at the very start only, which makes this a prefix
  // check.
  EXPECT_EQ((*u)->passwordHash.rfind("$argon2id$", 0), 0u);
  EXPECT_EQ((*u)->passwordHash.find("right-password"), std::string::npos);
  // Each refusal breaks one rule: the first password has only seven characters, and in the next
  // call the password is long enough but the name contains a space.
  EXPECT_FALSE(AddWebUser(*db_, "short", "1234567").ok());
  EXPECT_FALSE(AddWebUser(*db_, "bad name", "long enough").ok());
}

// The accounts' hashes as the back office reads them.
PasswordHashOf HashIn(Connection& db, const std::string& name) {
  // The closure looks the account up only when it is called, and tells three results apart: a
  // failed query gives its status, an unknown name gives an empty optional, and a known one gives
  // its hash. The name is copied but the connection is held by reference, so the connection must
  // outlive the closure.
  return [&db, name]() -> Result<std::optional<std::string>> {
    auto u = WebUserByName(db, name);
    if (!u.ok()) return u.status();
    if (!*u) return std::optional<std::string>();
    return std::optional<std::string>((**u).passwordHash);
  };
}

TEST_F(WebAccounts, FiveWrongPasswordsLockTheNameFromThatAddressUntilTheTimeRunsOut) {
  // The gate is given the time in seconds with each attempt, so the test can pass through the
  // whole lock without waiting.
  const std::int64_t t0 = 1'000'000;
  SignInGate gate;
  auto signIn = [&](const char* name, const char* address, const char* password, std::int64_t at) {
    return gate.signIn(name, address, password, at, HashIn(*db_, name));
  };
  // An existing name and one nobody has get the same answers, step by step.
  for (int i = 0; i < kFailuresBeforeLock; ++i) {
    const SignInResult owner = signIn("owner", "192.0.2.1", "wrong", t0);
    const SignInResult nobody = signIn("nobody", "192.0.2.1", "wrong", t0);
    EXPECT_EQ(owner.outcome, SignInOutcome::kWrong) << i;
    EXPECT_EQ(owner.outcome, nobody.outcome) << i;
    EXPECT_EQ(owner.message, nobody.message) << i;
  }
  // The password is right this time, yet the lock is decided first. One minute of it has passed,
  // and the message gives the 14 that remain.
  const SignInResult locked = signIn("owner", "192.0.2.1", "right-password", t0 + 60);
  EXPECT_EQ(locked.outcome, SignInOutcome::kLocked);
  EXPECT_NE(locked.message.find("14 minutes"), std::string::npos) << locked.message;
  // The unknown name is locked with the very same text, so the answer does not reveal which names
  // exist.
  EXPECT_EQ(signIn("nobody", "192.0.2.1", "x", t0 + 60).message, locked.message);
  // The owner, elsewhere, is not locked out by the stranger's guesses.
  EXPECT_EQ(signIn("owner", "198.51.100.9", "right-password", t0 + 60).outcome,
            SignInOutcome::kSignedIn);
  // One second after the lock's length, counted from the last failure at t0. The refused attempt
  // at t0 + 60 must not have prolonged it, or this sign-in would still be locked.
  EXPECT_EQ(signIn("owner", "192.0.2.1", "right-password", t0 + kLockSeconds + 1).outcome,
            SignInOutcome::kSignedIn);
}

TEST_F(WebAccounts, ASuccessForgetsEarlierFailures) {
  SignInGate gate;
  auto signIn = [&](const char* password) {
    return gate.signIn("owner", "192.0.2.1", password, 10, HashIn(*db_, "owner")).outcome;
  };
  // Stops one failure short of the lock.
  for (int i = 0; i < kFailuresBeforeLock - 1; ++i) signIn("wrong");
  EXPECT_EQ(signIn("right-password"), SignInOutcome::kSignedIn);
  // Had the success not cleared the count, this failure would be the one that locks, and the right
  // password on the next line would be refused.
  EXPECT_EQ(signIn("wrong"), SignInOutcome::kWrong);
  EXPECT_EQ(signIn("right-password"), SignInOutcome::kSignedIn);
}

TEST_F(WebAccounts, ChangesAreListedNewestFirstWithWhoMadeThem) {
  ASSERT_TRUE(AppendWebChange(*db_, {"2026-12-18T09:00:00Z", "owner", "price of item 7"}).ok());
  ASSERT_TRUE(AppendWebChange(*db_, {"2026-12-18T09:05:00Z", "clerk", "stock of item 7"}).ok());
  // The limit of 10 exceeds the two rows written, so both come back, the later one first.
  auto rows = RecentWebChanges(*db_, 10);
  ASSERT_TRUE(rows.ok()) << rows.status().message();
  ASSERT_EQ(rows->size(), 2u);
  EXPECT_EQ((*rows)[0].user, "clerk");
  EXPECT_EQ((*rows)[0].what, "stock of item 7");
  EXPECT_EQ((*rows)[1].user, "owner");
  EXPECT_EQ((*rows)[1].at, "2026-12-18T09:00:00Z");
  // With a limit of 1 the list is cut to a single row.
  auto one = RecentWebChanges(*db_, 1);
  ASSERT_TRUE(one.ok());
  EXPECT_EQ(one->size(), 1u);
}

TEST(WebForms, ItemFieldsAreCheckedAsTheImportChecksThem) {
  struct Case {
    const char* column;
    const char* value;
    const char* problem;  // "" = accepted
  };
  // The description cases turn on what Windows-1252 can hold: é is in it, the Chinese character
  // U+4E2D is not. The bytes C2 85 are U+0085, a control character even though it lies above the
  // ASCII range.
  const Case cases[] = {
      {"retail_price", "2.50", ""},
      {"retail_price", "2.505", "more than two decimals"},
      {"retail_price", "100000000", "too large"},
      {"retail_price", "-1", "must not be negative"},
      {"description", "Caf\xC3\xA9", ""},
      {"description", "\xE4\xB8\xAD", "Windows-1252"},
      {"description", "two\nlines", "control character"},
      {"notes", "tab\there", "control character"},
      {"description", "\xC2\x85", "control character"},
      {"category", "18", "must be 0 to 17"},
  };
  for (const Case& c : cases) {
    ItemRow row;
    row.retailPrice = 1;
    // Only one column is sent. The accepted cases expect no problems at all, so columns absent
    // from a form must not be reported.
    FormFields form{{c.column, c.value}};
    auto problems = ApplyForm(ItemColumns(), form, row);
    if (!*c.problem) {
      EXPECT_TRUE(problems.empty()) << c.column << "=" << c.value;
    } else {
      ASSERT_EQ(problems.size(), 1u) << c.column << "=" << c.value;
      EXPECT_EQ(problems[0].column, c.column);
      EXPECT_NE(problems[0].message.find(c.problem), std::string::npos) << problems[0].message;
    }
  }
}

TEST(WebForms, ASaveOverSomeoneElsesChangeNamesWhatChanged) {
  ItemRow opened;
  opened.number = 7;
  opened.description = "Tea";
  opened.retailPrice = 1.2;
  FormFields form;
  // Builds what the edit page sends back: for each column a "was_" field with the text it had when
  // the form was opened. ChangedSinceOpened compares these texts with the stored row.
  for (const auto& c : ItemColumns()) form.emplace(std::string("was_") + c.name, c.format(opened));
  ItemRow stored = opened;
  EXPECT_TRUE(ChangedSinceOpened(ItemColumns(), form, stored).empty());
  stored.retailPrice = 1.5;
  stored.stock = 3;  // sales move stock: not the editor's concern
  // Both price and stock now differ from the opened row, but stock is on the list of columns to
  // ignore, so only the price is reported.
  auto changed = ChangedSinceOpened(ItemColumns(), form, stored, {"stock"});
  ASSERT_EQ(changed.size(), 1u);
  EXPECT_EQ(changed[0].column, "retail_price");
  EXPECT_EQ(changed[0].before, "1.20");
  EXPECT_EQ(changed[0].after, "1.50");
}

TEST(WebSales, SumsByTillOperatorPaymentAndHour) {
  // Hours and midnights are worked out in local time, so the zone is fixed to make the expected
  // values hold on any machine. tzset makes the C library take up the new value.
  setenv("TZ", "UTC", 1);
  tzset();
  std::vector<TransactionRow> rows(3);
  rows[0].computer = "TILL1", rows[0].paymentType = "Cash", rows[0].clerk = 1;
  rows[0].grandTotal = 10, rows[0].committedAt = "2026-12-18T09:15:00Z";
  rows[1].computer = "TILL2", rows[1].paymentType = "EFT", rows[1].clerk = 2;
  rows[1].grandTotal = 5.5, rows[1].committedAt = "2026-12-18T09:45:00Z";
  rows[2].computer = "TILL1", rows[2].paymentType = "Refund", rows[2].clerk = 1;
  rows[2].grandTotal = 2, rows[2].refund = true, rows[2].committedAt = "2026-12-18T14:00:00Z";
  const SalesSummary s = Summarise(rows);
  // A refund carries a positive grandTotal and is subtracted: 10 + 5.5 - 2 = 13.5. It is counted
  // under refunds, not sales.
  EXPECT_DOUBLE_EQ(s.total.takings, 13.5);
  EXPECT_EQ(s.total.sales, 2);
  EXPECT_EQ(s.total.refunds, 1);
  EXPECT_DOUBLE_EQ(s.byTill.at("TILL1").takings, 8);
  EXPECT_DOUBLE_EQ(s.byOperator.at(2).takings, 5.5);
  // The sales at 09:15 and 09:45 share one hour, 10 + 5.5, while the refund alone makes 14:00
  // negative.
  EXPECT_DOUBLE_EQ(s.byHour[9].takings, 15.5);
  EXPECT_DOUBLE_EQ(s.byHour[14].takings, -2);
  EXPECT_EQ(LocalMidnightUtc("2026-12-18"), "2026-12-18T00:00:00Z");
  // The second argument moves the date by whole days before midnight is taken, which gives the end
  // of a day's range.
  EXPECT_EQ(LocalMidnightUtc("2026-12-18", 1), "2026-12-19T00:00:00Z");
  EXPECT_EQ(AddDays("2026-12-31", 1), "2027-01-01");
  // A date that cannot exist or cannot be read yields an empty text, and an unreadable time yields
  // hour -1, so callers must check before using either.
  EXPECT_EQ(LocalMidnightUtc("2026-13-01"), "");
  EXPECT_EQ(LocalMidnightUtc("<script>"), "");
  EXPECT_EQ(LocalHour("garbage"), -1);
}

}  // namespace
}  // namespace orvo::web
