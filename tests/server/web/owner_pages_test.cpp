// The owner's pages without a browser: settings typed in people's units and stored in the
// tills' record's, and the change log's kinds and filters on both engines.
#include <gtest/gtest.h>

#include "doubles/comma_locale.h"
#include "doubles/temp_folder.h"
#include "pg_test_server.h"
#include "service/parameter_settings.h"
#include "shop/web_user_store.h"
#include "web/change_log.h"
#include "web/setting_values.h"
#include "web/views.h"

namespace orvo::web {
namespace {

// Calls the code behind the owner's pages directly, with no server running. Typed settings go
// through SettingToStore into the record's units and come back through SettingShown, and
// RenderSettings is checked by searching its HTML as text. Logged changes get their kind from
// KindOfChange, and ReadChanges filters and pages them. The setting tests look entries up by
// internal name through SettingNamed, while the ChangeLog fixture gives each of its tests a new
// shop with the same six log rows, so expected results are written as the times of those rows.
const SettingEntry& SettingNamed(const char* name) {
  const SettingEntry* s = FindSetting(name);
  EXPECT_NE(s, nullptr) << name;
  return *s;
}

// Takes each typed text through SettingToStore and compares the stored text exactly. A rate is
// scaled by a hundred, so "17.5" becomes "1750" and "0.05%" becomes "5", while "17.555" would need
// a part of a hundredth and is refused. A point and a comma both serve as the decimal mark,
// whatever the locale.
TEST(SettingValues, TypedValuesStoreInTheRecordsUnitsUnderACommaLocale) {
  CommaLocale comma;
  // Checked before the cases, because without the comma locale they would still run but prove
  // nothing about it.
  ASSERT_EQ(comma.failure(), "");
  struct Case {
    const char* setting;
    const char* typed;
    const char* stored;  // nullptr: refused
  };
  // The cases sit in pairs around the limits: a rate of 100 is taken and 100.01 refused, category
  // 18 is taken and 19 refused. The same typed "1" stores "2" for refund_guard but "1" for
  // cost_guard.
  const Case cases[] = {
      // Rates are percents: the record holds hundredths of a percent.
      {"tax1_rate", "17.5", "1750"},
      {"tax1_rate", "20", "2000"},
      {"tax1_rate", " 8,25 ", "825"},
      {"tax1_rate", "0.05%", "5"},
      {"tax1_rate", "100", "10000"},
      {"tax1_rate", "0", "0"},
      {"tax1_rate", "100.01", nullptr},
      {"tax1_rate", "17.555", nullptr},
      {"tax1_rate", "-5", nullptr},
      {"tax1_rate", "1e2", nullptr},
      {"tax1_rate", "", nullptr},
      {"tax1_rate", ".", nullptr},
      // Amounts have cents; the record's float takes the two-decimal text.
      {"initial_till", "250.5", "250.50"},
      {"initial_till", "0,99", "0.99"},
      {"initial_till", "100", "100.00"},
      {"initial_till", "12.345", nullptr},
      {"initial_till", "lots", nullptr},
      // Switches: which stored value means "on" is the setting's own.
      {"refund_guard", "1", "2"},
      {"refund_guard", "0", "0"},
      {"cost_guard", "1", "1"},
      {"tax1_charged", "1", "1"},
      {"refund_guard", "yes", nullptr},
      // Choices and categories only from their lists.
      {"terms3_credit", "6", "6"},
      {"terms3_credit", "9", nullptr},
      {"current_category", "18", "18"},
      {"current_category", "19", nullptr},
      {"custom_receipt_row7", "12", "12"},
      {"custom_receipt_row7", "-1", nullptr},
      {"second_currency_rate", "1,25", "1.25"},
      // Texts: the record's length and the characters a till can show.
      {"tax1_name", "VAT", "VAT"},
      {"tax1_name", "VAT 20", nullptr},
      {"heading1", "Caf\xC3\xA9", "Caf\xC3\xA9"},
      {"heading1", "\xE2\x9C\x93 shop", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.setting) + " typed \"" + c.typed + "\"");
    auto stored = SettingToStore(SettingNamed(c.setting), c.typed);
    // A refused case ends here, since a failed result holds no value to compare.
    if (!c.stored) {
      ASSERT_FALSE(stored.ok());
      // The owner's words: never the internal name.
      EXPECT_EQ(stored.status().message().find(c.setting), std::string::npos)
          << stored.status().message();
      continue;
    }
    ASSERT_TRUE(stored.ok()) << stored.status().message();
    EXPECT_EQ(*stored, c.stored);
    // What is stored is what the tills' record takes.
    EXPECT_TRUE(CheckSetting(SettingNamed(c.setting), *stored).ok());
  }
}

// The way back from the record to the form. A rate drops its trailing zeros ("2000" shows as
// "20"), while an amount keeps two decimals ("100" shows as "100.00").
TEST(SettingValues, StoredValuesShowAsTyped) {
  CommaLocale comma;
  struct Case {
    const char* setting;
    const char* stored;
    const char* shown;
  };
  // A stored "1" shows refund_guard as off, because its "on" is "2", while cost_guard shows even a
  // stored "7" as on.
  const Case cases[] = {
      {"tax1_rate", "1750", "17.5"},  {"tax1_rate", "2000", "20"},       {"tax1_rate", "5", "0.05"},
      {"tax1_rate", "1234", "12.34"}, {"initial_till", "100", "100.00"}, {"refund_guard", "2", "1"},
      {"refund_guard", "1", "0"},     {"cost_guard", "7", "1"},          {"cost_guard", "0", "0"},
      {"heading1", "Shop", "Shop"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.setting) + " stored " + c.stored);
    EXPECT_EQ(SettingShown(SettingNamed(c.setting), c.stored), c.shown);
    // Shown and typed back, it stores what it was (a switch that was on in another way
    // comes back as the setting's own "on").
    auto again =
        SettingToStore(SettingNamed(c.setting), SettingShown(SettingNamed(c.setting), c.stored));
    ASSERT_TRUE(again.ok());
    // Compares the shown texts and not the stored ones: cost_guard's "7" shows as "1" and is
    // stored again as "1", which is a different record value with the same meaning.
    EXPECT_EQ(SettingShown(SettingNamed(c.setting), *again), c.shown);
  }
}

// Walks the whole table, so a new entry is covered without a change here. It needs a label, a help
// text and a default that its own typing rules accept.
TEST(SettingEntries, EveryEntryHasItsWordsAndAValidDefault) {
  for (const SettingEntry& s : SettingEntries()) {
    SCOPED_TRACE(s.name);
    EXPECT_NE(std::string(s.label), "");
    EXPECT_NE(std::string(s.help), "");
    // An underscore in a label would mean that an internal name such as tax1_rate had reached the
    // owner's page.
    EXPECT_EQ(std::string(s.label).find('_'), std::string::npos);
    EXPECT_EQ(std::string(s.help).find(s.name), std::string::npos);
    // The form shows the default and must be able to take it back unchanged.
    auto stored = SettingToStore(s, SettingShown(s, s.defaultValue));
    ASSERT_TRUE(stored.ok()) << stored.status().message();
    // Equality is asked of the shown form, since a default may be written differently from what
    // SettingToStore returns, as "100" and "100.00" are.
    EXPECT_EQ(SettingShown(s, *stored), SettingShown(s, s.defaultValue));
  }
}

TEST(SettingsPage, AFoldedPartOpensWhenOneOfItsSettingsIsRefused) {
  SettingsView v;
  // Both maps get the same default text for every setting, so the first page has no changed value
  // and no problem that could open a part.
  for (const SettingEntry& s : SettingEntries())
    v.values[s.name] = v.opened[s.name] = SettingShown(s, s.defaultValue);
  const std::string quiet = RenderSettings(v, "t");
  // The tag is matched up to its closing bracket, so a part rendered with the open attribute would
  // not be found here.
  EXPECT_NE(quiet.find("<details class=\"part\"><summary>Custom receipt</summary>"),
            std::string::npos);
  EXPECT_EQ(quiet.find("<details class=\"part\" open>"), std::string::npos);
  // Each heading once, whatever the order of its settings.
  EXPECT_EQ(quiet.find("<summary>Custom invoice</summary>"),
            quiet.rfind("<summary>Custom invoice</summary>"));
  // The bad value and its problem are put in by hand: this tests how the page shows a refusal, not
  // how SettingToStore reaches one.
  v.values["custom_receipt_row7"] = "x";
  v.problems["custom_receipt_row7"] = "must be a whole number from 0 to 999";
  const std::string refused = RenderSettings(v, "t");
  EXPECT_NE(refused.find("<details class=\"part\" open><summary>Custom receipt</summary>"),
            std::string::npos);
  // The message names the setting by its heading and label, the words the owner sees on the form;
  // the next check makes sure the internal name is not used in their place.
  EXPECT_NE(refused.find("<b>Custom receipt: row of the footer</b>: must be a whole number"),
            std::string::npos);
  EXPECT_EQ(refused.find("custom_receipt_row7</b>"), std::string::npos);
}

// The kind is worked out from the logged sentence alone, so rewording a log text can move it to
// another kind. Quoted values must not count: a customer once named "set operator" still gives a
// customers change. A text that fits no kind falls into "other".
TEST(ChangeKinds, EachLoggedTextHasItsKind) {
  const std::pair<const char*, const char*> cases[] = {
      {"imported 3 items: 1 added, 1 changed (retail_price in 1) from a CSV file", "imports"},
      {"adjusted stock of item 101 by -2 (was 10): broken", "stock"},
      {"changed item 101; retail_price: \"1.50\" -> \"1.65\"", "items"},
      {"changed 100 items (category 4): retail price +10 %", "items"},
      {"retired item 7 \"Old stock\"", "items"},
      {"changed operator 3 \"Alice\", PIN cleared", "operators"},
      // The command line's operator change is not a setting.
      {"set operator 4 \"Bob\"", "operators"},
      {"set First tax rate to 17.5 % (was 20 %)", "settings"},
      {"revoked till \"TILL-B\"", "tills"},
      {"added back-office account \"clerk\" (clerk)", "accounts"},
      {"changed customer 5; name: \"set operator\" -> \"x\"", "customers"},
      {"something new", "other"},
  };
  for (const auto& [what, kind] : cases)
    EXPECT_EQ(KindOfChange(what).key, std::string(kind)) << what;
}

// On the PostgreSQL backend (ORVO_TEST_BACKEND=postgres) the shop is a new database there.
class ChangeLog : public ::testing::Test {
 protected:
  // Leaves target_ as a file path for SQLite or as the name of a new database for PostgreSQL; the
  // rest of the fixture treats both alike. If the PostgreSQL server is not up, the test is skipped
  // with the server's reason.
  void SetUp() override {
    target_ = (folder_.path() / "shop.db").string();
    if (testing::PostgresBackend()) {
      testing::PgTestServer& pg = testing::PgTestServer::Get();
      if (!pg.up()) GTEST_SKIP() << pg.why();
      target_ = pg.createDatabase();
      ASSERT_FALSE(target_.empty());
    }
    auto c = Connection::open(target_, SqliteDb::Mode::kCreate);
    ASSERT_TRUE(c.ok()) << c.status().message();
    // Held by pointer so that TearDown can close the connection at a moment of its choosing.
    db_ = std::make_unique<Connection>(std::move(c).value());
    // Newest last: the page lists them newest first.
    const WebChangeRow rows[] = {
        {"2027-01-01T23:59:59Z", "owner", "set Shop name to \"A\" (was \"B\")"},
        {"2027-01-02T00:00:00Z", "manager", "changed item 101; retail_price: \"1\" -> \"2\""},
        {"2027-01-02T12:00:00Z", "command line", "imported 2 items: 2 added, 0 changed"},
        {"2027-01-02T23:59:59Z", "owner", "set operator 4 \"Bob\""},
        {"2027-01-03T00:00:00Z", "owner", "set Shop name to \"C\" (was \"A\")"},
        {"2027-01-03T08:00:00Z", "o'brien", "something new"},
    };
    for (const WebChangeRow& r : rows) ASSERT_TRUE(AppendWebChange(*db_, r).ok());
  }
  // The connection is closed first, because PostgreSQL refuses to drop a database that still has a
  // session on it.
  void TearDown() override {
    db_.reset();
    if (testing::PostgresBackend() && !target_.empty())
      testing::PgTestServer::Get().dropDatabase(target_);
  }
  // Shortens each row's time to month, day and minute: eleven characters from position 5 turn
  // "2027-01-02T23:59:59Z" into "01-02T23:59". On a failed read it returns an empty list and
  // leaves total as it was.
  std::vector<std::string> Times(const ChangeFilter& f, std::int64_t* total = nullptr) {
    auto page = ReadChanges(*db_, f);
    EXPECT_TRUE(page.ok()) << page.status().message();
    std::vector<std::string> out;
    if (!page.ok()) return out;
    for (const WebChangeRow& r : page->rows) out.push_back(r.at.substr(5, 11));
    if (total) *total = page->total;
    return out;
  }
  // Declared before db_, so it is destroyed after it and the folder outlasts a connection to a
  // file inside it.
  testing_support::TempFolder folder_;
  std::string target_;
  std::unique_ptr<Connection> db_;
};

// Conditions narrow each other. For owner, from 2027-01-02 and settings, the owner's three rows
// lose the one of 01-01 by date and "set operator" by kind, which leaves 01-03T00:00. A quote in
// the user's name is matched as plain text.
TEST_F(ChangeLog, FiltersByUserDaysAndKindTogether) {
  using V = std::vector<std::string>;
  struct Case {
    ChangeFilter filter;
    V times;
  };
  const Case cases[] = {
      {{},
       V{"01-03T08:00", "01-03T00:00", "01-02T23:59", "01-02T12:00", "01-02T00:00", "01-01T23:59"}},
      // Both days are whole days, the last one to its last second.
      {{.from = "2027-01-02", .to = "2027-01-02"}, V{"01-02T23:59", "01-02T12:00", "01-02T00:00"}},
      {{.from = "2027-01-03"}, V{"01-03T08:00", "01-03T00:00"}},
      {{.to = "2027-01-01"}, V{"01-01T23:59"}},
      {{.user = "owner"}, V{"01-03T00:00", "01-02T23:59", "01-01T23:59"}},
      {{.user = "o'brien"}, V{"01-03T08:00"}},
      {{.user = "' OR '1'='1"}, V{}},
      // "set operator" is an operator's change, not a setting's.
      {{.kind = "settings"}, V{"01-03T00:00", "01-01T23:59"}},
      {{.kind = "operators"}, V{"01-02T23:59"}},
      {{.kind = "other"}, V{"01-03T08:00"}},
      {{.user = "owner", .from = "2027-01-02", .kind = "settings"}, V{"01-03T00:00"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("user=" + c.filter.user + " from=" + c.filter.from + " to=" + c.filter.to +
                 " kind=" + c.filter.kind);
    ASSERT_EQ(ChangeFilterProblem(c.filter), "");
    // Starts at -1, a count no filter can give, so a read that fails to set it is noticed even
    // where no rows are expected.
    std::int64_t total = -1;
    EXPECT_EQ(Times(c.filter, &total), c.times);
    EXPECT_EQ(total, static_cast<std::int64_t>(c.times.size()));
  }
  auto page = ReadChanges(*db_, {});
  ASSERT_TRUE(page.ok());
  // Each name comes once and in sorted order, though owner has three rows.
  EXPECT_EQ(page->users, (V{"command line", "manager", "o'brien", "owner"}));
}

// Six rows in pages of four: the first page holds four, the second the two oldest, and total stays
// six on both because it counts matches and not the rows returned.
TEST_F(ChangeLog, PagesKeepTheCountOfEveryMatch) {
  ChangeFilter f;
  f.pageSize = 4;
  std::int64_t total = 0;
  EXPECT_EQ(Times(f, &total).size(), 4u);
  EXPECT_EQ(total, 6);
  f.page = 2;
  EXPECT_EQ(Times(f, &total), (std::vector<std::string>{"01-02T00:00", "01-01T23:59"}));
  EXPECT_EQ(total, 6);
  // A page past the end is an empty list and not an error; Times would report a failed read.
  f.page = 3;
  EXPECT_TRUE(Times(f, &total).empty());
}

// A day must exist in the calendar, so 29 February is refused in 2027 and taken in 2028. It needs
// a four-digit year and nothing after it, and a period may not end before it starts.
TEST(ChangeFilters, RefusesWhatIsNotADayOrAKind) {
  const ChangeFilter bad[] = {
      {.from = "2027-13-01"}, {.from = "2027-02-29"},
      {.to = "27-01-01"},     {.from = "2027-01-03", .to = "2027-01-02"},
      {.kind = "everything"}, {.to = "2027-01-01' OR 1=1"},
  };
  for (const ChangeFilter& f : bad)
    EXPECT_NE(ChangeFilterProblem(f), "") << f.from << f.to << f.kind;
  EXPECT_EQ(ChangeFilterProblem({.from = "2028-02-29", .to = "2028-03-01"}), "");
}

}  // namespace
}  // namespace orvo::web
