// The Activity log: rotation at the size limit, every entry byte for byte with a fixed
// clock, and the messages when bun4.dat cannot be opened.
#include "tillaccounts/activity_log.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <string>

#include "doubles/comma_locale.h"
#include "doubles/fixed_clock.h"
#include "doubles/long_names_dates.h"
#include "doubles/scripted_ui.h"
#include "doubles/temp_folder.h"
#include "doubles/test_services.h"
#include "platform/system/date_format.h"
#include "platform/system/work_files.h"
#include "serverlink/services.h"
#include "tillaccounts/time_stamps.h"

namespace orvo {
namespace {

// Runs the log writers and the rotation against real files in a temporary folder, with the clock
// held at 09:05 on 17 December 2026 so that the expected text can be compared byte for byte. SetUp
// points sys at the fixture's folder, dialogs, clock and date formatter; a test then alters sys or
// the clock to bring about its own condition. Entries() is a shared table whose cases go through a
// plain run, a comma locale and a folder that does not exist. The TimeStamps tests use no fixture
// and check the time and date texts directly.
class ActivityLog : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs without its
    // folder.
    ASSERT_FALSE(folder_.path().empty());
    sys.folder = folder_.path();
    // These are plain pointers into the fixture. sys is declared last and therefore destroyed
    // first, before the objects it points to.
    sys.ui = &ui;
    sys.clock = &clock;
    sys.dates = &dates;
  }
  // Appends, so n is the resulting size only while the file is absent, as it is at both calls. The
  // ASSERT leaves this helper only, not the calling test.
  void WriteSized(const char* name, std::size_t n, char fill) {
    ASSERT_TRUE(AppendToFile(sys.file(name), std::string(n, fill)).ok());
  }
  std::string Log() {
    auto r = ReadWholeFile(sys.file(kLogFile));
    return r.ok() ? *r : std::string("<none>");
  }

  ScriptedUi ui{[](const std::string& m) { ADD_FAILURE() << m; }};
  // The last value is the weekday counted from Sunday as 0; 4 is the Thursday seen in "Thu 17 Dec
  // 26".
  FixedClock clock{LocalTime{2026, 12, 17, 9, 5, 30, 4}};
  EnglishDateFormatter dates;
  testing_support::TempFolder folder_;
  TestServices sys;
};

// Four rotations in a row on the same two files. The order matters, as each step starts from what
// the one before left: 100000 bytes stay, 100001 move.
TEST_F(ActivityLog, RotatesOnlyPastTheLimit) {
  WriteSized(kLogFile, 100000, 'a');
  ASSERT_TRUE(RotateActivityLog(sys));
  EXPECT_EQ(*FileSize(sys.file(kLogFile)), 100000u);
  EXPECT_FALSE(FileExists(sys.file(kOldLogFile)));

  ASSERT_TRUE(AppendToFile(sys.file(kLogFile), "b").ok());  // 100001, no bun2.dat yet
  ASSERT_TRUE(RotateActivityLog(sys));
  // The full log is moved away, not emptied, so bun4.dat is absent until something creates it
  // again.
  EXPECT_FALSE(FileExists(sys.file(kLogFile)));
  EXPECT_EQ(*FileSize(sys.file(kOldLogFile)), 100001u);

  WriteSized(kLogFile, 100002, 'c');  // replaces the old bun2.dat
  ASSERT_TRUE(RotateActivityLog(sys));
  // 100002 differs from the earlier 100001 to show which file is there; appending to the old one
  // would have given 200003.
  EXPECT_EQ(*FileSize(sys.file(kOldLogFile)), 100002u);
  EXPECT_EQ(ReadWholeFile(sys.file(kOldLogFile))->front(), 'c');

  // A missing bun4.dat is created empty and nothing moves.
  ASSERT_TRUE(RotateActivityLog(sys));
  EXPECT_EQ(*FileSize(sys.file(kLogFile)), 0u);
  EXPECT_EQ(*FileSize(sys.file(kOldLogFile)), 100002u);
  EXPECT_TRUE(ui.messages().empty());
}

TEST_F(ActivityLog, RotationFailsWhenTheLogCannotBeOpened) {
  // This subfolder is never created, so bun4.dat can be neither opened nor created in it.
  sys.folder /= "missing";
  EXPECT_FALSE(RotateActivityLog(sys));
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_EQ(ui.messages()[0].text, "Unable to manipulate log.");
  EXPECT_EQ(ui.messages()[0].caption, "Problem, please check folder permissions");
  EXPECT_EQ(ui.messages()[0].owner, Owner::kNone);
}

// One log entry: the call that writes it, the exact bytes expected, and the message shown when the
// log cannot be opened. The name only labels failures. The owner defaults to none, and the logon
// case alone overrides it.
struct EntryCase {
  const char* name;
  std::function<bool(const Services&)> write;
  std::string bytes;
  const char* failText;
  const char* failCaption;
  Owner failOwner = Owner::kNone;
};

// Builds the table afresh for each test. The item lines are static because the lambdas use them
// without a capture after this function has returned; the till figures are captured by value for
// the same reason.
std::vector<EntryCase> Entries() {
  // Covers a negative number with an empty name, a number too large for 32 bits, and a non-ASCII
  // byte that must reach the file unchanged.
  static const SaleLogLine lines[] = {{1001, "Blue mug"}, {-7, ""}, {123456789012LL, "Tea\x96pot"}};
  // The totals agree with their parts: 100 + 250.50 - 10 - 4.20 = 336.30 in cash, and 336.30 + 20
  // - 5 + 75.25 + 0 = 426.55 in the till.
  TillFigures f{100, 250.5, -10, 4.2, 336.3, 20, -5, 75.25, 0, 426.55};
  const char* kNotPresent = "Data file: bun4.dat, not present.";
  return {
      {"switched on", [](const Services& s) { return LogSwitchedOn(s); },
       "\r\n09:05 17/12/2026  Switched on.\r\n", "Unable to open bun4.dat in WM_CREATE.",
       "Problem"},
      {"logon",
       [](const Services& s) {
         // Logon is given its own time, and the entry must show that one, 23:07 on 02/01/2027,
         // instead of the fixed clock's 09:05.
         return LogLogon(s, LocalTime{2027, 1, 2, 23, 7, 0, 6}, 12, "Ann");
       },
       "\r\n23:07 02/01/2027  User 12, Ann, logged on.\r\n", "Data file: bun4.dat.", "Problem",
       Owner::kMainWindow},
      {"sale", [](const Services& s) { return LogSale(s, 4711, lines, 12.5, 3, "Bob", "Cash"); },
       "\r\n09:05 17/12/2026  Transaction 4711\r\n1001  Blue mug\r\n-7  \r\n123456789012  "
       "Tea\x96pot"
       "\r\nTotal: 12.50\r\nClerk: 3, Bob   Items: 3\r\nPayment type: Cash\r\n",
       kNotPresent, "Problem"},
      {"sale with customer line",
       [](const Services& s) {
         LoggedCustomer c{42, "Smith"};
         // The span passes just the first item line. 0.005 is stored slightly above the half, so
         // two decimals give 0.01. The empty clerk name leaves its surrounding spaces in place.
         return LogSale(s, 8, std::span(lines, 1), 0.005, 1, "", "EFT", &c);
       },
       "\r\n09:05 17/12/2026  Transaction 8\r\nCustomer 42 Smith\r\n1001  Blue mug"
       "\r\nTotal: 0.01\r\nClerk: 1,    Items: 1\r\nPayment type: EFT\r\n",
       kNotPresent, "Problem"},
      {"sale on account",
       [](const Services& s) {
         // 99.999 rounds up to 100.00, and the sale number does not fit in 32 bits.
         return LogAccountSale(s, 90000000001LL, 99.999, 2, "Cy", 4, "Credit", {77, "Jones Ltd"});
       },
       "\r\n09:05 17/12/2026 Sale: 90000000001, Total: 100.00\r\nClerk: 2, Cy   Items: 4\r\n"
       "Payment type: Credit\r\nCustomer: 77 Jones Ltd\r\n",
       kNotPresent, "Fatal error"},
      {"refund without customer",
       [](const Services& s) { return LogRefund(s, 31, 5, 9, "Di", 1, RefundForm::kCash, {}); },
       "\r\n09:05 17/12/2026 Refund: 31, Total: 5.00\r\nClerk: 9, Di   Items: 1\r\n"
       "Form: Cash\r\nCustomer: 0 \r\n",
       kNotPresent, "Fatal error"},
      {"refund on credit",
       [](const Services& s) {
         return LogRefund(s, 32, 1.25, 9, "Di", 2, RefundForm::kCredit, {5, "Ed"});
       },
       "\r\n09:05 17/12/2026 Refund: 32, Total: 1.25\r\nClerk: 9, Di   Items: 2\r\n"
       "Form: Credit\r\nCustomer: 5 Ed\r\n",
       kNotPresent, "Fatal error"},
      {"refund by CH and EFT",
       [](const Services& s) {
         // Two entries in one case. With && the second is tried only if the first was written, so
         // one failure is enough to make the case return false.
         return LogRefund(s, 1, 0, 0, "", 0, RefundForm::kCheque, {}) &&
                LogRefund(s, 2, 0, 0, "", 0, RefundForm::kEft, {});
       },
       "\r\n09:05 17/12/2026 Refund: 1, Total: 0.00\r\nClerk: 0,    Items: 0\r\nForm: "
       "CH\r\nCustomer: 0 \r\n"
       "\r\n09:05 17/12/2026 Refund: 2, Total: 0.00\r\nClerk: 0,    Items: 0\r\nForm: "
       "EFT\r\nCustomer: 0 \r\n",
       kNotPresent, "Fatal error"},
      {"new customer",
       [](const Services& s) {
         return LogNewCustomer(s, 3, "Flo", {1200, "Gray"});
       },
       "\r\nNew customer: 09:05 Thu 17 Dec 26\r\nAssoc: 3, Flo\r\nCustomer 1200, Gray\r\n",
       kNotPresent, "Fatal error"},
      {"customer update",
       [](const Services& s) {
         // The sign is kept and the size rounded: -12.345 becomes -12.35.
         return LogCustomerUpdate(s, 3, "Flo", {1200, "Gray"}, -12.345);
       },
       "\r\nCustomer update: 09:05 Thu 17 Dec 26\r\nAssoc: 3, Flo\r\nCustomer 1200, Gray\r\n"
       "Balance: -12.35\r\n",
       kNotPresent, "Fatal error"},
      {"till closeout",
       [f](const Services& s) { return LogTillCloseout(s, 1, "Administrator", f); },
       "\r\nTill closeout: 09:05 Thu 17 Dec 26\r\nAssoc: 1, Administrator\r\nInitial till: "
       "100.00\r\n"
       "Cash: 250.50\r\nCash refunds: -10.00\r\nPetty cash: 4.20\r\nTotal cash: 336.30\r\n"
       "Ch: 20.00\r\nCh refunds: -5.00\r\nEFT: 75.25\r\nEFT refunds: 0.00\r\nTill total: "
       "426.55\r\n",
       kNotPresent, "Fatal error"},
      {"petty cash", [](const Services& s) { return LogPettyCash(s, 2, "Manager", 4.2); },
       "\r\nPetty cash payment: 09:05 Thu 17 Dec 26\r\nAssoc: 2, Manager\r\nTotal: 4.20\r\n",
       kNotPresent, "Fatal error"},
      {"switched off", [](const Services& s) { return LogSwitchedOff(s, 2, "Manager"); },
       "\r\n09:05 17/12/2026  Switched off. \r\nOperator: 2, Manager\r\n",
       "Unable to open bun4.dat at end of WinMain.", "Problem"},
  };
}

TEST_F(ActivityLog, EveryEntryByteForByte) {
  for (const EntryCase& c : Entries()) {
    SCOPED_TRACE(c.name);
    // Each case starts from a file holding just "old", otherwise the entries of earlier cases
    // would pile up in the comparison.
    std::filesystem::remove(sys.file(kLogFile));
    ASSERT_TRUE(AppendToFile(sys.file(kLogFile), "old").ok());  // appended, never rewritten
    EXPECT_TRUE(c.write(sys));
    EXPECT_EQ(Log(), "old" + c.bytes);
  }
  // Writing an entry successfully must not show a message.
  EXPECT_TRUE(ui.messages().empty());
}

// The user's locale may write 28,68; the log's amounts keep their decimal point.
TEST_F(ActivityLog, EveryEntryByteForByteUnderACommaLocale) {
  const CommaLocale comma;
  // Stops here if the comma locale could not be set up; the comparisons below would otherwise
  // prove nothing about the decimal point.
  ASSERT_EQ(comma.failure(), "");
  for (const EntryCase& c : Entries()) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(sys.file(kLogFile));
    // No file exists at this point, so the writer must also create the log itself.
    EXPECT_TRUE(c.write(sys));
    EXPECT_EQ(Log(), c.bytes);
  }
}

TEST_F(ActivityLog, EveryEntryTellsWhenTheLogCannotBeOpened) {
  sys.folder /= "missing";
  for (const EntryCase& c : Entries()) {
    SCOPED_TRACE(c.name);
    // Messages add up over the loop. Requiring the count to grow ensures that back() belongs to
    // this case and not to the one before.
    std::size_t before = ui.messages().size();
    EXPECT_FALSE(c.write(sys));
    ASSERT_GT(ui.messages().size(), before);
    const auto& m = ui.messages().back();
    EXPECT_EQ(m.text, c.failText);
    EXPECT_EQ(m.caption, c.failCaption);
    EXPECT_EQ(m.owner, c.failOwner);
    EXPECT_EQ(m.buttons, Buttons::kOk);
  }
  // The failed attempts must not have left a log behind, nor created the missing folder for one.
  EXPECT_FALSE(FileExists(sys.file(kLogFile)));
}

TEST_F(ActivityLog, EntryDateFallsBackToNumbers) {
  clock.set(LocalTime{2026, 3, 5, 0, 0, 0, 4});
  LongNamesDateFormatter longNames;
  // sys keeps only the pointer, so longNames has to outlive the call below. Its names are too long
  // for the short date, which brings in the numeric form, padded with spaces: " 5/ 3/2026".
  sys.dates = &longNames;
  ASSERT_TRUE(LogPettyCash(sys, 1, "A", 0));
  EXPECT_EQ(Log(), "\r\nPetty cash payment: 00:00  5/ 3/2026\r\nAssoc: 1, A\r\nTotal: 0.00\r\n");
}

TEST(TimeStamps, Texts) {
  LocalTime t{2026, 12, 17, 9, 5, 0, 4};
  // Time and date are joined without a separator, five characters and then ten; ClockTime and
  // ClockDate take the two halves apart again.
  EXPECT_EQ(ClockText(t), "09:0517/12/2026");
  EXPECT_EQ(DateText(LocalTime{2026, 1, 2, 0, 0, 0, 5}), "02/01/2026");
  EXPECT_EQ(ClockTime("09:0517/12/2026"), "09:05");
  EXPECT_EQ(ClockDate("09:0517/12/2026"), "17/12/2026");
  EnglishDateFormatter dates;
  EXPECT_EQ(EntryDate(t, dates), "Thu 17 Dec 26");
  EXPECT_EQ(EntryDate(LocalTime{2026, 2, 1, 0, 0, 0, 0}, LongNamesDateFormatter{}), " 1/ 2/2026");
}

// ShortDate replaces a joined clock text with its short date, dropping the time. Space-padded
// numbers are accepted, and the cases on either side of 01/01/1980 fix the earliest date that
// passes.
TEST(TimeStamps, ShortDateChecks) {
  EnglishDateFormatter dates;
  struct Case {
    const char* in;
    const char* out;  // null: fails and leaves the text
  } cases[] = {
      {"09:0517/12/2026", "Thu 17 Dec 26"},
      {"00:00 5/ 3/2026", "Thu 5 Mar 26"},
      {"00:0001/01/1980", "Tue 1 Jan 80"},
      {"00:0031/12/1979", nullptr},
      {"00:0032/12/2026", nullptr},
      {"00:0000/12/2026", nullptr},
      {"00:0001/13/2026", nullptr},
      {"00:0031/02/2026", nullptr},  // the formatter refuses a day that does not exist
      {"00:0001/01/20", nullptr},
      {"00:00x1/01/2026", nullptr},
      {"", nullptr},
  };
  for (const Case& c : cases) {
    // A fresh copy, because ShortDate rewrites its argument in place.
    std::string text = c.in;
    bool ok = ShortDate(dates, text);
    EXPECT_EQ(ok, c.out != nullptr) << c.in;
    // After a failure the text must still be the input, not a half-converted date.
    EXPECT_EQ(text, c.out ? c.out : c.in);
  }
  std::string text = "09:0517/12/2026";
  EXPECT_FALSE(ShortDate(LongNamesDateFormatter{}, text));  // names too long
}

}  // namespace
}  // namespace orvo
