// orvo.cfg through a till's life: start (fresh, offline, online), exit, reconnection, reset.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <bit>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "doubles/fixed_clock.h"
#include "doubles/scripted_ui.h"
#include "doubles/temp_folder.h"
#include "doubles/test_services.h"
#include "platform/base/coding.h"
#include "serverlink/config_file.h"
#include "serverlink/local_members.h"
#include "serverlink/record_text.h"

namespace orvo {
namespace {

using testing_support::TempFolder;

// Gives each test a till in its own temporary folder, with a scripted user interface and a clock
// that stands still. The tests write the configuration file as raw bytes, take the till through
// ReadStoredCopy, OpenData and one of the writing calls, then look at three places: `stored` (the
// file as read), `live` (the record in use) and the file itself. `sys` points at `ui` and `clock`,
// which are declared before it and so outlive it; the Terminal is made last, once `sys` is filled
// in.
class ConfigTest : public ::testing::Test {
 protected:
  ConfigTest() {
    sys.ui = &ui;
    sys.clock = &clock;
    sys.folder = dir.path();
    sys.machineIdFile = dir.path() / "machine-id";
    // The sealed password table depends on this machine's identity, so the tests use a fixed one
    // of their own and can swap it.
    std::ofstream(sys.machineIdFile) << "0123456789abcdef0123456789abcdef\n";
    t = std::make_unique<Terminal>(sys);
    // The start date equals the clock's date and the day in UsedFile, so no day change happens
    // unless a test asks for one.
    t->start.day = 14;
    t->start.month = 3;
    t->start.year = 2026;
  }

  std::filesystem::path cfg() const { return dir.path() / "orvc.cfg"; }

  // A used orvc.cfg as an administrator's tool would leave it, password table in clear.
  static ParametersRecord UsedFile() {
    // A till-counter day other than 0 marks the file as used; with 0 it would count as never used.
    // Password 1 is left in clear to show that such a table is accepted.
    ParametersRecord r{};
    r.tillCounterDay = 14;
    WriteText(r.headingLines[0], "File Shop");
    WriteText(r.serverName, "file-server");
    WriteText(r.operatorNames[0], "Ann");
    WriteText(r.passwords[1], "1234");
    r.operatorNumber = 3;
    return r;
  }
  // Writes the record's memory image with nothing sealed or checked, replacing the whole file.
  void WriteRaw(const ParametersRecord& r) {
    std::ofstream(cfg(), std::ios::binary).write(reinterpret_cast<const char*>(&r), sizeof r);
  }
  void WriteRaw(const std::string& bytes) { std::ofstream(cfg(), std::ios::binary) << bytes; }
  std::string FileBytes() const {
    std::ifstream in(cfg(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // Gives the bytes as they lie in the file, the password table still sealed. A file of the wrong
  // size fails the check, and the copy then takes the smaller length, so that nothing is read past
  // its end.
  ParametersRecord FileRecord() const {
    ParametersRecord r{};
    const std::string b = FileBytes();
    EXPECT_EQ(b.size(), sizeof r);
    std::memcpy(&r, b.data(), std::min(b.size(), sizeof r));
    return r;
  }
  // The file read back as the till reads it (password table opened).
  ParametersRecord ReadBack() {
    // A second Terminal does the reading, so the records of `t` are left alone.
    Terminal other(sys);
    ReadStoredCopy(other);
    return other.stored;
  }
  void ExpectMessage(std::size_t i, Owner owner, const std::string& text,
                     const std::string& caption) {
    // Guards the index below. The assertion leaves only this helper, not the test that called it.
    ASSERT_GT(ui.messages().size(), i);
    EXPECT_EQ(ui.messages()[i].owner, owner);
    EXPECT_EQ(ui.messages()[i].text, text);
    EXPECT_EQ(ui.messages()[i].caption, caption);
  }
  // Counter i is a double stored at byte 1902 + 8 * i, so counter 2 is at 1918. These offsets are
  // not multiples of 8, which is why the value is loaded as bytes and then reinterpreted.
  static double CounterInFile(const ParametersRecord& r, int i) {
    return std::bit_cast<double>(LoadU64(r.bytes() + 1902 + 8 * i));
  }
  // Stands for a rotation step that succeeded; OpenData fails when this callback returns false.
  static bool NoRotation() { return true; }

  TempFolder dir;
  ScriptedUi ui{[](const std::string& f) { ADD_FAILURE() << f; }};
  FixedClock clock{LocalTime{2026, 3, 14, 9, 30, 0, 6}};
  TestServices sys;
  std::unique_ptr<Terminal> t;
};

// Each of the two steps shows its own message, so a missing file gives two.
TEST_F(ConfigTest, MissingFileIsFatalAtBothStepsAndNothingIsWritten) {
  EXPECT_FALSE(ReadStoredCopy(*t));
  EXPECT_FALSE(OpenData(*t, NoRotation));
  ASSERT_EQ(ui.messages().size(), 2u);
  ExpectMessage(0, Owner::kNone, "Data file orvc.cfg not present.", "Fatal error");
  ExpectMessage(1, Owner::kNone, "Data file orvc.cfg not present in Opendata.", "Fatal error");
  EXPECT_FALSE(t->dataOpened);
  // Leaving after such a start counts as success but must not create a file, or the next start
  // would find one with nothing useful in it.
  EXPECT_TRUE(SaveAtExit(*t).ok());
  EXPECT_FALSE(std::filesystem::exists(cfg()));
}

TEST_F(ConfigTest, NeverUsedFileGetsDefaultNamesStartsOfflineAndNextStartMayContact) {
  ParametersRecord fresh{};
  WriteText(fresh.serverName, "shop-server");
  // All zero apart from the server name, so the till-counter day is 0 and the file counts as never
  // used.
  WriteRaw(fresh);
  EXPECT_FALSE(ReadStoredCopy(*t));  // offline although a server is named
  EXPECT_EQ(ReadText(t->stored.operatorNames[0]), "Administrator");
  EXPECT_EQ(ReadText(t->stored.operatorNames[1]), "Manager");
  EXPECT_EQ(ReadText(t->stored.operatorNames[2]), "Associate 3");
  EXPECT_EQ(ReadText(t->stored.operatorNames[99]), "Associate 100");

  ASSERT_TRUE(OpenData(*t, NoRotation));
  EXPECT_EQ(ReadText(t->live.operatorNames[0]), "");  // names reach the live record next start
  EXPECT_EQ(+t->live.operatorNumber, 1);              // operator 0 becomes 1
  // This write stores the default names and today's day, 14. That day is what lets the next start
  // return true and go to the server.
  ASSERT_TRUE(WriteAtStart(*t).ok());
  EXPECT_TRUE(ui.messages().empty());

  Terminal next(sys);
  EXPECT_TRUE(ReadStoredCopy(next));
  EXPECT_EQ(+next.stored.tillCounterDay, 14);
  EXPECT_EQ(ReadText(next.stored.operatorNames[99]), "Associate 100");
  EXPECT_EQ(ReadText(next.stored.serverName), "shop-server");
}

// Fills the file's local members with 'L' and the fetched record with 'S', so each byte of the
// result shows where it came from.
TEST_F(ConfigTest, OpenDataOnlinePutsLocalMembersCountersAndOperatorOverTheFetch) {
  ParametersRecord file = UsedFile();
  // A text member keeps its last byte at zero: the comparison yields 1 for text and 0 otherwise,
  // so a text of 32 bytes gets 31 letters and its terminator.
  for (const LocalMember& m : TerminalLocalMembers())
    std::memset(file.bytes() + m.offset, 'L', m.size - (m.kind == LocalKind::kText));
  // Set after the fill, which may have covered these bytes. Operator 0 is there to be turned into
  // 1.
  file.operatorNumber = 0;
  // Values from 0.25 to 9.25 are exact in binary, so the counters can be compared for equality
  // further down.
  for (int i = 0; i < 10; ++i)
    StoreU64(file.bytes() + 1902 + 8 * i, std::bit_cast<std::uint64_t>(i + 0.25));
  WriteRaw(file);
  ASSERT_TRUE(ReadStoredCopy(*t));

  std::memset(&t->live, 'S', sizeof t->live);  // what the server sent
  // With this set OpenData keeps the fetched record and lays only the till's own members over it.
  t->online = true;
  ASSERT_TRUE(OpenData(*t, NoRotation));
  for (const LocalMember& m : TerminalLocalMembers())
    EXPECT_EQ(std::memcmp(t->live.bytes() + m.offset, t->stored.bytes() + m.offset, m.size), 0)
        << "local member at " << m.offset;
  EXPECT_EQ(+t->live.headingLines[0][0], 'S');  // a server member stays the server's
  EXPECT_EQ(+t->live.tillCounterDay, 14);       // from the file; same day: no change
  EXPECT_EQ(+t->stored.operatorNumber, 1);
  EXPECT_EQ(+t->live.operatorNumber, 1);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(+t->counters[i], i + 0.25);
  EXPECT_TRUE(t->dataOpened);
}

// The counters are cleared when the day number in the file differs from the start day; the month
// plays no part. A file of the 14th opened on the 14th of the next month therefore keeps its
// values, while day 0 counts as a different day.
TEST_F(ConfigTest, DayChangeComparesTheDayOfMonthOnly) {
  struct Case {
    int fileDay, startDay, startMonth;
    bool zeroed;
  } cases[] = {
      {13, 14, 3, true},   // the next day
      {14, 14, 4, false},  // same day of another month
      {14, 14, 3, false},  // same day
      {0, 14, 3, true},    // never used
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fileDay);
    ParametersRecord file = UsedFile();
    file.tillCounterDay = c.fileDay;
    for (int i = 0; i < 20; ++i) file.dayFloats[i] = 7;
    file.amountFloats[1] = 7;
    for (int i = 0; i < 10; ++i)
      StoreU64(file.bytes() + 1902 + 8 * i, std::bit_cast<std::uint64_t>(5.5));
    WriteRaw(file);
    Terminal term(sys);
    term.start.day = c.startDay;
    term.start.month = c.startMonth;
    // The result is not checked, because it is false for the case with day 0.
    ReadStoredCopy(term);
    ASSERT_TRUE(OpenData(term, NoRotation));
    EXPECT_EQ(+term.live.tillCounterDay, 14);
    EXPECT_EQ(+term.counters[TillCounters::kCashSales], c.zeroed ? 0 : 5.5);
    EXPECT_EQ(+term.counters[TillCounters::kPettyCash], c.zeroed ? 0 : 5.5);
    // Element i lies at byte 560 + 4 * i: 9 to 17 cover 596 to 628, and 19 is 636. Element 18, at
    // 632, is skipped here and must keep its 7 in every case.
    for (int i : {9, 10, 11, 12, 13, 14, 15, 16, 17, 19})  // 596-628 and 636
      EXPECT_EQ(+term.live.dayFloats[i], c.zeroed ? 0 : 7) << 560 + 4 * i;
    EXPECT_EQ(+term.live.amountFloats[1], c.zeroed ? 0 : 7);
    EXPECT_EQ(+term.live.dayFloats[18], 7);  // 632 is not one of the day's values
  }
}

TEST_F(ConfigTest, RotationFailureFailsOpenData) {
  WriteRaw(UsedFile());
  ReadStoredCopy(*t);
  EXPECT_FALSE(OpenData(*t, [] { return false; }));
  EXPECT_FALSE(t->dataOpened);
}

// The saved record is the file as first read, with the till's own members, the counters and the
// time of saving laid over it. The changed heading is a server member, so the file keeps "File
// Shop"; the server name and footer are local and are saved.
TEST_F(ConfigTest, SaveAtExitWritesLocalsCountersAndClockOverTheFileAsRead) {
  WriteRaw(UsedFile());
  ASSERT_TRUE(ReadStoredCopy(*t));
  ASSERT_TRUE(OpenData(*t, NoRotation));
  WriteText(t->live.headingLines[0], "Changed in memory");  // a server member
  WriteText(t->live.serverName, "new-server");
  WriteText(t->live.footer, "Thanks");
  t->live.setReceiptPrinterChoice(2);
  t->live.setOptionLong(kOptSoundsOff, 1);
  t->live.setOption(kOptDrawerPort, 9);
  t->live.operatorNumber = 7;
  t->live.amountFloats[1] = 3.5f;
  t->counters[TillCounters::kCashSales] = 12.34;
  t->counters[TillCounters::kPettyCash] = -5;
  // Later than the start, so the saved 18:05 can only come from the clock at the moment of saving.
  clock.set(LocalTime{2026, 3, 14, 18, 5, 0, 6});

  ASSERT_TRUE(SaveAtExit(*t).ok());
  // Read through a till rather than as raw bytes, because the password table is sealed in the file
  // and is compared in clear below.
  const ParametersRecord r = ReadBack();
  EXPECT_EQ(ReadText(r.headingLines[0]), "File Shop");
  EXPECT_EQ(ReadText(r.serverName), "new-server");
  EXPECT_EQ(ReadText(r.footer), "Thanks");
  EXPECT_EQ(r.receiptPrinterChoice(), 2);
  EXPECT_EQ(r.optionLong(kOptSoundsOff), 1);
  EXPECT_EQ(r.option(kOptDrawerPort), 9);
  EXPECT_EQ(+r.operatorNumber, 7);
  EXPECT_EQ(+r.amountFloats[1], 3.5f);
  EXPECT_EQ(+r.tillCounterDay, 14);
  EXPECT_EQ(CounterInFile(r, TillCounters::kCashSales), 12.34);
  EXPECT_EQ(CounterInFile(r, TillCounters::kPettyCash), -5);
  EXPECT_EQ(r.timeLong(kSaveMinute), 5);
  EXPECT_EQ(r.timeLong(kSaveHour), 18);
  EXPECT_EQ(r.timeLong(kSaveDay), 14);
  EXPECT_EQ(r.timeLong(kSaveMonth), 3);
  EXPECT_EQ(r.timeLong(kSaveYear), 2026);
  EXPECT_EQ(ReadText(r.passwords[1]), "1234");
  EXPECT_TRUE(ui.messages().empty());
}

TEST_F(ConfigTest, WriteFailuresShowTheirMessagesAndLeaveTheOldFile) {
  WriteRaw(UsedFile());
  ReadStoredCopy(*t);
  ASSERT_TRUE(OpenData(*t, NoRotation));
  const std::string before = FileBytes();
  // The new contents go to this name before they replace the old file. A directory in its place
  // makes the open fail, with the real file still untouched.
  std::filesystem::create_directory(dir.path() /
                                    "orvc.cfg.tmp");  // the temporary file cannot be made
  EXPECT_FALSE(WriteAtStart(*t).ok());
  EXPECT_FALSE(SaveAtExit(*t).ok());
  // The reset changes the live record before it tries to write, so its defaults remain in memory
  // even though the file could not be replaced.
  EXPECT_FALSE(InitializeConfigurationFile(*t).ok());
  ASSERT_EQ(ui.messages().size(), 3u);
  ExpectMessage(0, Owner::kNone, "orvc.cfg", "Problem");
  ExpectMessage(1, Owner::kNone, "Unable to create orvc.cfg at end of WinMain", "Problem");
  ExpectMessage(2, Owner::kNone, "Data file: orvc.cfg, not present.", "Fatal error");
  EXPECT_EQ(FileBytes(), before);
  EXPECT_EQ(ReadText(t->live.footer), "Always happy to help!");  // the defaults stay in memory
}

// A fetch overwrites the whole live record. The first call saves the local members from it into
// `stored`, the second puts them back afterwards.
TEST_F(ConfigTest, LocalMembersSurviveAFetch) {
  WriteRaw(UsedFile());
  ReadStoredCopy(*t);
  ASSERT_TRUE(OpenData(*t, NoRotation));
  // These differ from what the file holds, so finding them after the fetch proves that the values
  // in use were saved and not the ones read at start.
  WriteText(t->live.serverName, "other-server");
  WriteText(t->live.receiptPrinter, "Kitchen printer");
  t->live.setOptionLong(kOptPolePort, 3);
  t->live.setTimeLong(kSaveHour, 11);
  t->live.tillCounterDay = 20;
  KeepLocalsBeforeFetch(*t);
  EXPECT_EQ(+t->stored.tillCounterDay, 20);  // the counters' day goes with them

  std::memset(&t->live, 'S', sizeof t->live);  // the fetch
  RestoreLocalsAfterFetch(*t);
  EXPECT_EQ(ReadText(t->live.serverName), "other-server");
  EXPECT_EQ(ReadText(t->live.receiptPrinter), "Kitchen printer");
  EXPECT_EQ(t->live.optionLong(kOptPolePort), 3);
  EXPECT_EQ(t->live.timeLong(kSaveHour), 11);
  EXPECT_EQ(+t->live.operatorNumber, 3);
  EXPECT_EQ(+t->live.tillCounterDay, 20);  // not the server's day
  EXPECT_EQ(+t->live.headingLines[0][0], 'S');
  // Four bytes of 'S', 0x53 each, read as one long: nothing was laid over this member.
  EXPECT_EQ(t->live.optionLong(kOptCategory), 0x53535353);  // a server member
}

// A reset writes its defaults into the live record, clears the counters, leaves the other members
// as they were and then writes the file from `live`, not from `stored`.
TEST_F(ConfigTest, InitializeSetsItsDefaultsLeavesTheRestAndWritesTheLiveRecord) {
  ParametersRecord& p = t->live;
  // A byte pattern that is neither zero nor a default, so a member that the reset skips can be
  // told from one it clears.
  std::memset(&p, 0x11, sizeof p);
  WriteText(p.operatorNames[4], "Eve");
  WriteText(p.passwords[5], "4321");
  WriteText(p.currencySymbol, "EUR");
  WriteText(p.drawerSequence, "27,112,0,50,250");
  p.setReceiptPrinterChoice(3);
  p.setOptionLong(kOptAutoReceipt, 2);
  p.amountFloats[0] = 50;
  p.amountFloats[4] = 1.25f;
  p.logonListAndFont[7] = 1;
  p.operatorNumber = 5;
  t->stored = UsedFile();
  // Kept for a byte comparison at the end: the reset must not touch the copy read at start.
  const ParametersRecord storedBefore = t->stored;
  t->counters[TillCounters::kEftSales] = 9;
  clock.set(LocalTime{2026, 3, 14, 10, 45, 0, 6});

  ASSERT_TRUE(InitializeConfigurationFile(*t).ok());
  ASSERT_EQ(ui.messages().size(), 1u);
  ExpectMessage(0, Owner::kMainWindow, "Complete", "Reset");

  // Defaults.
  EXPECT_EQ(ReadText(p.headingLines[0]), "Orvo");
  EXPECT_EQ(ReadText(p.headingLines[1]), "Local");
  for (int i = 2; i < 8; ++i) EXPECT_EQ(ReadText(p.headingLines[i]), "");
  EXPECT_EQ(ReadText(p.serverName), "");
  EXPECT_EQ(p.timeLong(kSaveMinute), 45);
  EXPECT_EQ(p.timeLong(kSaveHour), 10);
  EXPECT_EQ(p.timeLong(kSaveYear), 2026);
  EXPECT_EQ(p.timeLong(kLogonHour), 0);
  EXPECT_EQ(+p.initialTill, 100.0f);
  EXPECT_EQ(p.optionLong(kOptCategory), 14);
  EXPECT_EQ(p.option(kOptTransferPictures), 1);
  // Each terms code from 1 to 8 maps to itself, for discount and credit alike.
  for (int k = 1; k <= 8; ++k) {
    EXPECT_EQ(p.termsDiscountCode(k), k);
    EXPECT_EQ(p.termsCreditCode(k), k);
  }
  EXPECT_EQ(+p.printerAndTerms[9], 99);
  EXPECT_EQ(p.option(kOptTax1Charged), 2);
  EXPECT_EQ(p.option(kOptTax1Rate), 1750);
  EXPECT_EQ(p.option(kOptTax2Charged), 0);
  EXPECT_EQ(p.option(kOptTax2Rate), 0);
  for (int i : {kOptDrawerRepeat, kOptSkipSummary, kOptTradeSwitchGuard, kOptDiscountGuard,
                kOptAdjustPriceGuard})
    EXPECT_EQ(p.option(i), 0) << i;
  for (int i : {kOptRefundGuard, kOptCostSetting, kOptSoundsOff, kOptPolePort})
    EXPECT_EQ(p.optionLong(i), 0) << i;
  EXPECT_EQ(+p.tillCounterDay, 0);
  EXPECT_EQ(+p.dayFloats[1], 0);
  EXPECT_EQ(+p.spareHypers640[0], 0);
  EXPECT_EQ(+p.spareHypers800[0], 0);
  // A category code is three characters with no terminator, hence the explicit length.
  EXPECT_EQ(std::string(p.categoryCode(0), 3), "ALC");
  EXPECT_EQ(std::string(p.categoryCode(8), 3), "DVD");
  EXPECT_EQ(std::string(p.categoryCode(9), 3), "FRO");
  EXPECT_EQ(std::string(p.categoryCode(17), 3), "WIN");
  // The two tax names share this array with category codes: 6 bytes from offset 27, then 7 bytes
  // from 27 + 6 = 33.
  EXPECT_EQ(ReadText(p.moreCategoryCodes + 27, 6), "TAX 1");
  EXPECT_EQ(ReadText(p.moreCategoryCodes + 33, 7), "TAX 2");
  EXPECT_EQ(ReadText(p.poleSlot(0), 32), "Next customer");
  for (int s = 1; s < 6; ++s) EXPECT_EQ(p.poleSlot(s)[0], 0);
  // Every byte is checked, not just the first, so no remains of an old printer name may follow an
  // empty text.
  for (std::size_t i = 0; i < sizeof p.receiptPrinter; ++i) ASSERT_EQ(+p.receiptPrinter[i], 0);
  for (std::size_t i = 0; i < sizeof p.receiptPort; ++i) ASSERT_EQ(+p.receiptPort[i], 0);
  EXPECT_EQ(+p.nextTransactionNumber, 1);
  EXPECT_EQ(+p.keptLong1844, 2);
  EXPECT_EQ(ReadText(p.footer), "Always happy to help!");
  // The nine rows of the layout are set; the shop's rows of the other elements stay.
  constexpr std::int32_t kKept = 0x11111111;
  // The index is the element and the value its row: element 5 goes to row 5, element 14 to row 10,
  // and element 4 keeps the fill pattern.
  const std::int32_t rows[20] = {1,     2,     3,     4,     kKept, 5, 7,     12,    kKept, kKept,
                                 kKept, kKept, kKept, kKept, 10,    8, kKept, kKept, kKept, kKept};
  for (int i = 0; i < 20; ++i) EXPECT_EQ(+p.customReceiptRows[i], rows[i]) << i;
  for (int i = 0; i < 10; ++i) EXPECT_EQ(+t->counters[i], 0);

  // Left as they were.
  EXPECT_EQ(ReadText(p.operatorNames[4]), "Eve");
  EXPECT_EQ(ReadText(p.passwords[5]), "4321");
  EXPECT_EQ(ReadText(p.currencySymbol), "EUR");
  EXPECT_EQ(ReadText(p.drawerSequence), "27,112,0,50,250");
  EXPECT_EQ(p.receiptPrinterChoice(), 3);
  EXPECT_EQ(p.optionLong(kOptAutoReceipt), 2);
  EXPECT_EQ(+p.amountFloats[0], 50);
  EXPECT_EQ(+p.amountFloats[4], 1.25f);
  EXPECT_EQ(+p.logonListAndFont[7], 1);
  EXPECT_EQ(+p.operatorNumber, 5);
  EXPECT_EQ(std::memcmp(&t->stored, &storedBefore, sizeof storedBefore), 0);

  // The file holds the live record, its passwords sealed.
  const ParametersRecord file = FileRecord();
  // The password table takes the 1000 bytes from 38242 to 39241. The records must agree before and
  // after it, while the table itself differs because the file holds it sealed.
  EXPECT_EQ(std::memcmp(&file, &p, 38242), 0);
  EXPECT_EQ(std::memcmp(file.bytes() + 39242, p.bytes() + 39242, sizeof p - 39242), 0);
  EXPECT_EQ(ReadText(ReadBack().passwords[5]), "4321");
}

// Follows the passwords from a clear file through sealing at the first write to an offline start
// that opens them again.
TEST_F(ConfigTest, PasswordTableIsSealedInTheFileAndStillVerifiesOffline) {
  ParametersRecord r = UsedFile();
  WriteText(r.passwords[2], "987654321");
  WriteText(r.passwords[3], "");
  WriteRaw(r);
  ASSERT_TRUE(ReadStoredCopy(*t));
  EXPECT_EQ(ReadText(t->stored.passwords[1]), "1234");  // a clear table is read as it is
  ASSERT_TRUE(OpenData(*t, NoRotation));
  ASSERT_TRUE(WriteAtStart(*t).ok());

  const std::string bytes = FileBytes();
  const std::string table = bytes.substr(38242, 1000);
  EXPECT_EQ(table.find("1234"), std::string::npos);
  EXPECT_EQ(table.find("987654321"), std::string::npos);
  // A sealed table begins with a zero byte and then a 14-character mark. The length is given
  // because the literal would otherwise end at that first zero.
  EXPECT_EQ(table.substr(0, 15), std::string("\0ORVO-PASSWORDS", 15));
  struct stat st {};
  ASSERT_EQ(::stat((dir.path() / "orvc.key").c_str(), &st), 0);
  // The key file holds 32 bytes and only its owner may read or write it.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(+st.st_size, 32);

  // An offline start reads the clear passwords back into both records.
  Terminal next(sys);
  // The same day as in the file, so this start brings no day change. `online` is not set, so the
  // live record is filled from the file, passwords included.
  next.start.day = 14;
  ASSERT_TRUE(ReadStoredCopy(next));
  ASSERT_TRUE(OpenData(next, NoRotation));
  for (const ParametersRecord* rec : {&next.stored, &next.live}) {
    EXPECT_EQ(ReadText(rec->passwords[1]), "1234");
    EXPECT_EQ(ReadText(rec->passwords[2]), "987654321");
    EXPECT_EQ(ReadText(rec->passwords[3]), "");
  }
  EXPECT_TRUE(ui.messages().empty());
}

// When the table cannot be opened the till still starts: it shows a message, puts "?" in all 100
// password entries and keeps the rest of the file, such as the operator names.
TEST_F(ConfigTest, PasswordsFromAnotherMachineOrWithoutTheKeyCannotBeUsed) {
  WriteRaw(UsedFile());
  ReadStoredCopy(*t);
  ASSERT_TRUE(OpenData(*t, NoRotation));
  ASSERT_TRUE(WriteAtStart(*t).ok());
  const std::string sealed = FileBytes();

  for (int variant = 0; variant < 2; ++variant) {
    SCOPED_TRACE(variant);
    WriteRaw(sealed);
    if (variant == 0)
      std::ofstream(sys.machineIdFile) << "another machine\n";
    else
      std::filesystem::remove(dir.path() / "orvc.key");
    Terminal other(sys);
    ASSERT_TRUE(ReadStoredCopy(other));
    ASSERT_FALSE(ui.messages().empty());
    // Messages add up over both rounds, so the latest one is looked at.
    EXPECT_EQ(ui.messages().back().caption, "Problem");
    EXPECT_NE(ui.messages().back().text.find("passwords"), std::string::npos);
    for (int s = 0; s < 100; ++s)  // never an empty password, which an empty entry would match
      EXPECT_EQ(ReadText(other.stored.passwords[s]), "?") << s;
    EXPECT_EQ(ReadText(other.stored.operatorNames[0]), "Ann");
  }
}

TEST_F(ConfigTest, ShortOrDamagedFileIsUsedAsRead) {
  // 602 bytes in all, far less than a record. The length 2 is given because the first piece
  // contains a zero byte, which ends the first heading after one character.
  WriteRaw(std::string("\x05\x00", 2) + std::string(600, '\xFF'));
  EXPECT_TRUE(ReadStoredCopy(*t));  // till-counter day 0xFFFFFFFF is not 0
  EXPECT_EQ(ReadText(t->stored.headingLines[0]), "\x05");
  EXPECT_EQ(+t->stored.headingLines[1][0], '\xFF');
  // The password table starts at byte 38242, well past the end of this file, so it keeps the zeros
  // the record began with.
  EXPECT_EQ(+t->stored.passwords[1][0], 0);  // beyond the short file: untouched
  ASSERT_TRUE(OpenData(*t, NoRotation));
  // The damaged day differs from 14, so OpenData treats it as a day change and sets today's
  // number.
  EXPECT_EQ(+t->live.tillCounterDay, 14);
}

}  // namespace
}  // namespace orvo
