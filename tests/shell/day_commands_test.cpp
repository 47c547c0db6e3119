// The Reports and Utilities commands of the till accounts through the command table: the
// day's figures across a start, the closeout with its log entry and log-off, petty cash, the
// log print commands and "Exit - print log".
#include <algorithm>
#include <bit>
#include <cstring>

#include "doubles/recording_printers.h"
#include "platform/base/coding.h"
#include "platform/system/date_format.h"
#include "serverlink/config_file.h"
#include "shell/command_ids.h"
#include "shell/command_table.h"
#include "shell/small_dialogs.h"
#include "shell/startup.h"
#include "shell_fixture.h"
#include "tillaccounts/till_dialogs.h"

namespace orvo::testing {
namespace {

// Sends till account commands through DispatchCommand and checks what they leave in the dialogs,
// the counters, the printed pages, orvc.cfg and bun4.dat. Dialog answers are scripted before the
// command that opens the dialog, and the scripts run inside DispatchCommand. Tests that need a
// stored day write a config and call RunStartup; the others set the live record, counters or start
// time directly. Printing goes to RecordingPrinters, which keeps the documents for inspection.
class DayCommandsTest : public ShellTest {
 protected:
  DayCommandsTest() {
    services.dates = &dates;
    services.printers = &printers;
    printers.install("Office");
    printers.defaultPrinter = "Office";
  }

  // A used orvc.cfg of counter day `day` holding counters 1.5, 2.5, ... 10.5.
  void writeConfig(int day) {
    auto rec = std::make_unique<ParametersRecord>();
    // Zeroed before the defaults go in, so that what no later line sets is zero in the file, which
    // is a raw copy of the whole record.
    std::memset(rec.get(), 0, sizeof *rec);
    PutInitialDefaults(*rec, clock.now());
    PutDefaultOperatorNames(*rec);
    // Compared with the clock's 17th at startup: 16 makes it a new day, 17 the same day.
    rec->tillCounterDay = day;
    rec->operatorNumber = 2;
    WriteText(rec->serverName, "127.0.0.1:1");  // nobody there: an offline start
    // Eight bytes per counter: i = 0 puts 1.5 at offset 1902, i = 9 puts 10.5 at 1974. These
    // offsets are not multiples of eight, so the bits go through StoreU64 and not through a double
    // pointer.
    for (int i = 0; i < 10; ++i)
      StoreU64(rec->bytes() + 1902 + 8 * i, std::bit_cast<std::uint64_t>(i + 1.5));
    writeFile("orvc.cfg", std::string(reinterpret_cast<const char*>(rec.get()), sizeof *rec));
  }
  // The fields of the next totals dialog of that name, closed with `press`.
  std::map<int, std::string>& capture(const char* name, int press) {
    // Only registers the script: the map keeps its old content until a command opens the dialog,
    // which then clears and refills it.
    ui.onModal(name, [this, press](ScriptedDialog& d) {
      seen.clear();
      // Relies on the ids from kInitialTill to kPettyCash being consecutive.
      for (int id = totals::kInitialTill; id <= totals::kPettyCash; ++id) seen[id] = d.text(id);
      d.press(press);
    });
    return seen;
  }
  // The script keeps the pointer and not a copy, so the text must live until the dialog runs;
  // string literals do.
  void answerPrompt(const char* text) {
    ui.onModal("editbox", [text](ScriptedDialog& d) {
      d.type(dlg::kEdit, text);
      d.press(dlg::kOk);
    });
  }
  std::vector<std::string> messages() const {
    std::vector<std::string> v;
    for (const auto& m : ui.messages()) v.push_back(m.caption + ": " + m.text);
    return v;
  }

  EnglishDateFormatter dates;
  RecordingPrinters printers;
  int logons = 0;
  std::map<int, std::string> seen;
};

TEST_F(DayCommandsTest, StartOnANewDaySetsEveryFigureButTheInitialTillToZero) {
  writeConfig(16);  // the clock says the 17th
  ASSERT_TRUE(RunStartup(s()));
  capture("STATUS", 1);
  DispatchCommand(s(), cmd::kTerminalSummary);
  // An empty map would let the loop below pass without checking anything.
  ASSERT_EQ(seen.size(), 10u);
  // Total cash and the till total are then the initial till itself.
  const auto expected = [](int id) {
    // With no sales, refunds or petty cash, 100.00 + 0.00 leaves both totals at 100.00.
    return id == totals::kInitialTill || id == totals::kTotalCash || id == totals::kTillTotal
               ? "100.00"
               : "0.00";
  };
  for (const auto& [id, text] : seen) EXPECT_EQ(text, expected(id)) << id;
  capture("809", 1);
  DispatchCommand(s(), cmd::kTillReconciliation);
  for (const auto& [id, text] : seen) EXPECT_EQ(text, expected(id)) << id;
}

TEST_F(DayCommandsTest, StartOnTheSameDayKeepsTheFiguresAndExitSavesThem) {
  writeConfig(17);
  ASSERT_TRUE(RunStartup(s()));
  EXPECT_EQ(t().start.weekday, 4);  // Thursday 17 December 2026, with the time and date
  EXPECT_EQ(t().start.day, 17);
  EXPECT_EQ(t().start.hour, 9);
  capture("STATUS", 1);
  DispatchCommand(s(), cmd::kTerminalSummary);
  EXPECT_EQ(seen[totals::kCash], "9.00");  // cash sales 1.5 + account cash 7.5
  // The last of the ten counters, 9 + 1.5, shown here without a minus sign.
  EXPECT_EQ(seen[totals::kPettyCash], "10.50");
  EXPECT_EQ(ui.dialogs().back().name, "STATUS");

  // The third decimal is rounded before the amount is added: 4.205 counts as 4.21, giving 14.71.
  answerPrompt("4.205");
  DispatchCommand(s(), cmd::kPettyCash);
  EXPECT_EQ(t().counters[TillCounters::kPettyCash], 10.5 + 4.21);
  // Reads the counter back from the file itself. A file of the wrong size gives -1, which matches
  // no expected amount and avoids reading past its end; ASSERT cannot be used in a lambda that
  // returns a value.
  const auto keptPettyCash = [this] {
    const std::string cfg = readFile("orvc.cfg");
    EXPECT_EQ(cfg.size(), sizeof(ParametersRecord));
    if (cfg.size() != sizeof(ParametersRecord)) return -1.0;
    return std::bit_cast<double>(LoadU64(reinterpret_cast<const std::uint8_t*>(cfg.data()) + 1902 +
                                         8 * TillCounters::kPettyCash));
  };
  EXPECT_EQ(keptPettyCash(), 10.5 + 4.21);  // at once: a till switched off keeps it
  // Shutdown must leave the same sum in the file and not add the payment a second time.
  RunShutdown(s());
  EXPECT_EQ(keptPettyCash(), 10.5 + 4.21);
}

TEST_F(DayCommandsTest, CloseoutLogsTheFiguresAndLogsOff) {
  WriteText(t().live.operatorNames[2], "Jo");
  t().live.operatorNumber = 3;
  t().live.initialTill = 100;
  t().counters[TillCounters::kCashSales] = 50;
  // Total cash is 100 + 50 - 4.20 = 145.80, and with no cheque or EFT takings the till total is
  // the same.
  t().counters[TillCounters::kPettyCash] = 4.2;
  openSale();
  capture("810", 1);
  scriptLogons(1, logons);
  DispatchCommand(s(), cmd::kTillCloseout);
  EXPECT_FALSE(saleOpen());
  // The dialog shows petty cash as a deduction, while the log entry below has it without the sign.
  EXPECT_EQ(seen[totals::kPettyCash], "-4.20");
  // The closeout's entry, then the next operator's logon.
  const std::string log = readFile("bun4.dat");
  // The name is blank because this test names only operator 3.
  EXPECT_NE(log.find("  User 1, , logged on.\r\n"), std::string::npos) << log;
  // Cuts the log at the logon entry, so that the closeout entry is compared whole and must be the
  // first thing in the file.
  EXPECT_EQ(log.substr(0, log.find("\r\n09:05 17/12/2026  User")),
            "\r\nTill closeout: 09:05 Thu 17 Dec 26\r\nAssoc: 3, Jo\r\nInitial till: 100.00\r\n"
            "Cash: 50.00\r\nCash refunds: 0.00\r\nPetty cash: 4.20\r\nTotal cash: 145.80\r\n"
            "Ch: 0.00\r\nCh refunds: 0.00\r\nEFT: 0.00\r\nEFT refunds: 0.00\r\n"
            "Till total: 145.80\r\n");
  EXPECT_EQ(logons, 1);
  // An exact match, so a caption that goes on with an operator's name does not count as the
  // logged-off one.
  EXPECT_NE(std::find(view.captions.begin(), view.captions.end(), "Orvo Retail"),
            view.captions.end());
  EXPECT_TRUE(printers.documents.empty());
  EXPECT_EQ(t().counters[TillCounters::kCashSales], 50);  // only a new day resets them
}

TEST_F(DayCommandsTest, PrintCloseAndLogOffPrintsThePageOrStaysOpen) {
  t().counters[TillCounters::kPettyCash] = 4.2;
  printers.dialogAnswers.push_back({true, "", 1});   // first: cancelled
  printers.dialogAnswers.push_back({false, "", 1});  // then printed
  // The state after the cancelled print has to be checked in here, because DispatchCommand returns
  // only once the dialog is over.
  ui.onModal("810", [this](ScriptedDialog& d) {
    d.press(totals::kPrintCloseAndLogOff);
    EXPECT_FALSE(d.ended());
    EXPECT_TRUE(printers.documents.empty());
    EXPECT_EQ(logons, 0);
    d.press(totals::kPrintCloseAndLogOff);
  });
  scriptLogons(1, logons);
  DispatchCommand(s(), cmd::kTillCloseout);
  ASSERT_EQ(printers.documents.size(), 1u);
  EXPECT_NE(printers.documents[0].pages.at(0).findText("Petty cash: -4.20"), nullptr);
  EXPECT_NE(readFile("bun4.dat").find("Till closeout: "), std::string::npos);
  EXPECT_EQ(logons, 1);
}

TEST_F(DayCommandsTest, CloseoutThatCannotBeLoggedDoesNotLogOff) {
  // A directory of that name keeps the log from being opened as a file.
  std::filesystem::create_directory(folder / "bun4.dat");
  capture("810", 1);
  DispatchCommand(s(), cmd::kTillCloseout);
  EXPECT_EQ(messages(), std::vector<std::string>{"Fatal error: Data file: bun4.dat, not present."});
  EXPECT_EQ(logons, 0);

  capture("810", 2);  // Cancel: nothing at all
  DispatchCommand(s(), cmd::kTillCloseout);
  // Still the one message from the first attempt.
  EXPECT_EQ(ui.messages().size(), 1u);
  EXPECT_EQ(logons, 0);
}

TEST_F(DayCommandsTest, PettyCashAsksWithItsPromptAndCancelEndsIt) {
  std::string prompt;
  ui.onModal("editbox", [&](ScriptedDialog& d) {
    prompt = d.text(dlg::kPromptGroup);
    d.press(dlg::kCancel);
  });
  DispatchCommand(s(), cmd::kPettyCash);
  EXPECT_EQ(prompt, "Please enter the amount (say 4.20):");
  EXPECT_EQ(t().counters[TillCounters::kPettyCash], 0);
  EXPECT_TRUE(ui.messages().empty());

  // A negative amount is refused with a message, whereas text without a number, below, is recorded
  // as 0.00.
  answerPrompt("-1");
  DispatchCommand(s(), cmd::kPettyCash);
  EXPECT_EQ(messages(), std::vector<std::string>{"Problem: Negative amount"});
  answerPrompt("stamps");
  DispatchCommand(s(), cmd::kPettyCash);
  EXPECT_EQ(messages().back(), "Petty cash payment: Recorded");
  EXPECT_NE(readFile("bun4.dat").find("Total: 0.00\r\n"), std::string::npos);
}

TEST_F(DayCommandsTest, PrintFromADayChecksTheDayFirst) {
  // Set by hand since RunStartup is not called: weekday, hour, minute, day, month, year.
  t().start = {4, 9, 5, 17, 12, 2026};
  writeFile("bun4.dat",
            "\r\n09:00 16/12/2026  Switched on.\r\n\r\n09:05 17/12/2026  Switched on.\r\n");
  std::string prompt;
  ui.onModal("editbox", [&](ScriptedDialog& d) {
    prompt = d.text(dlg::kPromptGroup);
    d.type(dlg::kEdit, "1/2/2026");
    d.press(dlg::kOk);
  });
  DispatchCommand(s(), cmd::kPrintLogFromDay);
  EXPECT_EQ(prompt, "Enter day (DD/MM/YYYY):");
  EXPECT_EQ(messages(), std::vector<std::string>{"Problem: Invalid date"});
  // The date is refused before the print dialog is shown.
  EXPECT_EQ(printers.shownDialogs, 0);

  answerPrompt("16/12/2026");
  DispatchCommand(s(), cmd::kPrintLogFromDay);
  ASSERT_EQ(printers.documents.size(), 1u);
  EXPECT_NE(printers.documents[0].pages[0].findText("09:00 16/12/2026  Switched on."), nullptr);
}

TEST_F(DayCommandsTest, PrintCommandsKeepTheOpenSaleAndPickTheirLog) {
  t().start = {4, 9, 5, 17, 12, 2026};
  writeFile("bun4.dat",
            "\r\n09:00 16/12/2026  Switched on.\r\n\r\n09:05 17/12/2026  Switched on.\r\n");
  writeFile("bun2.dat", "old log\r\n");
  // Each case pairs a line its log must print with one it must leave out: today's print omits the
  // 16th, the full print has it, and the old log comes from bun2.dat.
  const struct {
    int id;
    const char* printed;
    const char* notPrinted;
  } cases[] = {
      {cmd::kPrintLogToday, "09:05 17/12/2026  Switched on.", "09:00 16/12/2026  Switched on."},
      {cmd::kPrintLogFile, "09:00 16/12/2026  Switched on.", "old log"},
      {cmd::kPrintOldLog, "old log", "09:05 17/12/2026  Switched on."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    // Emptied each round so that the count below covers this command alone.
    printers.documents.clear();
    openSale();
    DispatchCommand(s(), c.id);
    EXPECT_TRUE(saleOpen());
    ASSERT_EQ(printers.documents.size(), 1u);
    EXPECT_NE(printers.documents[0].pages[0].findText(c.printed), nullptr);
    EXPECT_EQ(printers.documents[0].pages[0].findText(c.notPrinted), nullptr);
  }
}

TEST_F(DayCommandsTest, ExitPrintLogPrintsTodayThenQuits) {
  t().start = {4, 9, 5, 17, 12, 2026};
  writeFile("bun4.dat",
            "\r\n09:00 16/12/2026  Switched on.\r\n\r\n09:05 17/12/2026  Switched on.\r\n");
  DispatchCommand(s(), cmd::kExitPrintLog);
  ASSERT_EQ(printers.documents.size(), 1u);
  EXPECT_TRUE(printers.documents[0].ended);
  EXPECT_NE(printers.documents[0].pages[0].findText("09:05 17/12/2026  Switched on."), nullptr);
  EXPECT_EQ(printers.documents[0].pages[0].findText("09:00 16/12/2026  Switched on."), nullptr);
  EXPECT_EQ(view.quitCode, 0);
  // Quitting goes through the quit code, without the view being closed.
  EXPECT_FALSE(view.closed);
}

TEST_F(DayCommandsTest, ExitPrintLogQuitsAlsoWhenThePrintDialogIsCancelled) {
  // The first field set to true means the print dialog is cancelled.
  printers.dialogAnswers.push_back({true, "", 1});
  DispatchCommand(s(), cmd::kExitPrintLog);
  EXPECT_TRUE(printers.documents.empty());
  EXPECT_EQ(view.quitCode, 0);
}

TEST_F(DayCommandsTest, PrintActivitySummaryPrintsThePage) {
  t().counters[TillCounters::kPettyCash] = 4.2;
  openSale();
  DispatchCommand(s(), cmd::kPrintActivitySummary);
  // Unlike the log print commands, this one ends the open sale.
  EXPECT_FALSE(saleOpen());
  ASSERT_EQ(printers.documents.size(), 1u);
  EXPECT_NE(printers.documents[0].pages[0].findText("Petty cash: 4.20"), nullptr);
  EXPECT_EQ(printers.shownDialogs, 1);
}

}  // namespace
}  // namespace orvo::testing
