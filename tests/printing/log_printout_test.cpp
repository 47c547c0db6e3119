// The printed log on RecordingPrinters: whole, for today, from a given day; the header with
// its page numbers; pages that go on exactly where the last one stopped; the cancel dialog.
#include "printing/log_printout.h"

#include "platform/system/work_files.h"
#include "printing_fixture.h"
#include "tillaccounts/activity_log.h"

namespace orvo {
namespace {

// A page of nine log lines: rows 2 to 10 (the page is full when 29 x row passes 290).
void LogPage(RecordingCanvas& c) {
  c.setDeviceCap(DeviceCap::kHorzRes, 2400);
  // With 290 units of height, row 10 still fits (29 x 10 = 290) and row 11 does not (319), so rows
  // 2 to 10 give nine lines. The page counts expected below all rest on this number.
  c.setDeviceCap(DeviceCap::kVertRes, 290);
  c.setDefaultCellHeight(24);
}
// Drawn rows are 27 apart, while the page-full test counts 29 a row. Positions are therefore
// checked with this constant and line counts with the height set above.
constexpr int kRow = 27;  // 24 + 3 external leading

class LogPrintoutTest : public PrintingTest {
 protected:
  LogPrintoutTest() {
    // The hook sizes each recorded page, so it has to be in place before a job starts. A test that
    // needs another page size replaces it before calling PrintLog.
    printers_.preparePage = LogPage;
    printers_.install("Office");
    printers_.defaultPrinter = "Office";
    // This date is both the one in the page header and the day that kToday looks for, so the log
    // entries in the tests are dated around it.
    t_->start = {5, 8, 30, 18, 12, 2026};  // started on Friday 18/12/2026 at 08:30
  }
  // Bytes are added to the end of the file, so a second call for the same name extends the log.
  // Even an empty string leaves a file behind, which is how an empty log differs from a missing
  // one. A failed assertion leaves this helper but not the calling test.
  void Write(const char* name, const std::string& bytes) {
    ASSERT_TRUE(AppendToFile(folder_ / name, bytes).ok());
  }
  // The log's lines from row 2 of every page of the document, in order, with "End output."
  // dropped; and the row of "End output." on the last page.
  static std::vector<std::string> Lines(const RecordedDocument& doc) {
    std::vector<std::string> out;
    // Pages are joined in printing order, so a line repeated or lost at a page break shows up in
    // one comparison. Row 2 as the lower limit drops the header in row 0; blank log lines stay in
    // the result as empty strings.
    for (const RecordingCanvas& page : doc.pages)
      for (const DrawOp* o : page.texts())
        if (o->at.y >= 2 * kRow && o->text != "End output.") out.push_back(o->text);
    return out;
  }
  static std::string Header(const RecordingCanvas& page) {
    for (const DrawOp* o : page.texts())
      if (o->at.y == 0) return o->text;
    // A page without a header yields a text that no expected header equals, so the comparison
    // fails with a readable value.
    return "<none>";
  }
  // Caption and text are joined so that one comparison checks both, along with the number and
  // order of the messages.
  std::vector<std::string> Messages() const {
    std::vector<std::string> out;
    for (const auto& m : ui_.messages()) out.push_back(m.caption + ": " + m.text);
    return out;
  }
  static std::string Numbered(int n) { return "line " + std::to_string(100 + n); }
};

TEST_F(LogPrintoutTest, ShortLogIsOnePageWithHeaderLinesEmptyRowAndEndOutput) {
  Write(kLogFile, "\r\n08:30 18/12/2026  Switched on.\r\nsecond\r\n");
  PrintLog(*t_, LogPrintMode::kWholeLog);
  ASSERT_EQ(printers_.documents.size(), 1u);
  const RecordedDocument& doc = printers_.documents[0];
  EXPECT_EQ(doc.name, "Orvo");
  EXPECT_TRUE(doc.ended);
  ASSERT_EQ(doc.pages.size(), 1u);
  std::vector<std::pair<int, std::string>> rows;
  for (const DrawOp* o : doc.pages[0].texts()) {
    EXPECT_EQ(o->at.x, 0);
    // Positions become row numbers by whole division: y = 54 gives 54 / 27 = row 2.
    rows.push_back({o->at.y / kRow, o->text});
  }
  // Rows 1 and 5 are missing from the list because nothing at all is drawn there, whereas row 2
  // holds a drawn but empty text. "End output." comes one row after the next free one: the lines
  // end in row 4, row 5 is skipped, and it lands in row 6.
  const std::vector<std::pair<int, std::string>> expected = {
      {0, "CORNER STORES Log file: 18/12/2026      Page: 1"},
      {2, ""},  // the entry's opening line end
      {3, "08:30 18/12/2026  Switched on."},
      {4, "second"},
      {6, "End output."},
  };
  EXPECT_EQ(rows, expected);
}

TEST_F(LogPrintoutTest, PagesGoOnWhereTheLastStoppedWithTheirNumbers) {
  std::string log;
  std::vector<std::string> all;
  for (int n = 1; n <= 30; ++n) {
    all.push_back(Numbered(n));
    log += Numbered(n) + "\r\n";
  }
  Write(kLogFile, log);
  PrintLog(*t_, LogPrintMode::kWholeLog);
  ASSERT_EQ(printers_.documents.size(), 1u);
  const RecordedDocument& doc = printers_.documents[0];
  ASSERT_EQ(doc.pages.size(), 4u);  // 9 + 9 + 9 + 3
  for (int p = 0; p < 4; ++p) {
    EXPECT_EQ(Header(doc.pages[p]),
              "CORNER STORES Log file: 18/12/2026      Page: " + std::to_string(p + 1));
  }
  EXPECT_EQ(Lines(doc), all);  // nothing repeated, nothing lost
  const DrawOp* end = doc.pages[3].findText("End output.");
  ASSERT_NE(end, nullptr);
  EXPECT_EQ(end->at.y, 6 * kRow);  // rows 2-4, an empty row, then the end
}

// The search passes over both older days, including the operator line that belongs to the first
// entry. Printing begins at the dated line itself, so the line end before it is not printed, but
// the one between the two entries of the day appears as an empty line.
TEST_F(LogPrintoutTest, TodayPrintsFromTheFirstEntryOfTheStartDay) {
  Write(kLogFile,
        "\r\n17:00 16/12/2026  Switched off. \r\nOperator: 1, Ann\r\n"
        "\r\n09:00 17/12/2026  Switched on.\r\n"
        "\r\n08:30 18/12/2026  Switched on.\r\n"
        "\r\n09:12 18/12/2026  Transaction 7\r\n");
  PrintLog(*t_, LogPrintMode::kToday);
  ASSERT_EQ(printers_.documents.size(), 1u);
  EXPECT_EQ(Lines(printers_.documents[0]),
            (std::vector<std::string>{"08:30 18/12/2026  Switched on.", "",
                                      "09:12 18/12/2026  Transaction 7"}));
}

TEST_F(LogPrintoutTest, FromAGivenDayRunsToTheEndOfTheLog) {
  Write(kLogFile,
        "\r\n09:00 16/12/2026  Switched on.\r\n"
        "\r\n09:00 17/12/2026  Switched on.\r\n"
        "\r\n08:30 18/12/2026  Switched on.\r\n");
  PrintLog(*t_, LogPrintMode::kFromDay, "17/12/2026");
  ASSERT_EQ(printers_.documents.size(), 1u);
  EXPECT_EQ(Lines(printers_.documents[0]),
            (std::vector<std::string>{"09:00 17/12/2026  Switched on.", "",
                                      "08:30 18/12/2026  Switched on."}));
  // The header shows the start-up date, not the day asked for.
  EXPECT_EQ(Header(printers_.documents[0].pages[0]),
            "CORNER STORES Log file: 18/12/2026      Page: 1");
}

// The day asked for lies before every entry, yet the later days are not printed in its place: the
// date has to occur in the log. The page has already been started with its header by then, so the
// document is ended normally with that page and without "End output.".
TEST_F(LogPrintoutTest, DayWithoutAnEntryPrintsTheHeaderPageAndTellsSo) {
  Write(kLogFile, "\r\n09:00 16/12/2026  Switched on.\r\n\r\n09:00 17/12/2026  Switched on.\r\n");
  PrintLog(*t_, LogPrintMode::kFromDay, "15/12/2026");
  ASSERT_EQ(printers_.documents.size(), 1u);
  const RecordedDocument& doc = printers_.documents[0];
  ASSERT_EQ(doc.pages.size(), 1u);
  EXPECT_EQ(doc.pages[0].texts().size(), 1u);  // the header alone
  EXPECT_TRUE(doc.ended);
  EXPECT_EQ(Messages(),
            std::vector<std::string>{"Problem, no transactions found for that date: "
                                     "Please check 'old log file' for prior operations"});
}

TEST_F(LogPrintoutTest, MissingOrUnreadableLogPrintsTheHeaderPage) {
  for (LogPrintMode mode :
       {LogPrintMode::kWholeLog, LogPrintMode::kPreviousLog, LogPrintMode::kToday}) {
    // Documents pile up across calls, so they are cleared to count one per mode. The messages are
    // left to collect and are compared as three after the loop.
    printers_.documents.clear();
    PrintLog(*t_, mode);
    ASSERT_EQ(printers_.documents.size(), 1u);
    ASSERT_EQ(printers_.documents[0].pages.size(), 1u);
    EXPECT_EQ(printers_.documents[0].pages[0].texts().size(), 1u);
  }
  EXPECT_EQ(Messages(), std::vector<std::string>(3, "Problem: Unable to open file."));
  EXPECT_FALSE(FileExists(folder_ / kLogFile));  // printing creates nothing
  // A folder named bun4.dat is no log either, and is not read.
  std::filesystem::create_directory(folder_ / kLogFile);
  PrintLog(*t_, LogPrintMode::kWholeLog);
  EXPECT_EQ(Messages().back(), "Problem: Unable to open file.");
}

// With no lines printed the next free row is still 2, so "End output." stands in row 3 after the
// skipped row. An existing empty log is thus a complete printout with no message, while a search
// for today in the same file reports that nothing was found.
TEST_F(LogPrintoutTest, EmptyLogPrintsTheHeaderAndEndOutput) {
  Write(kLogFile, "");
  PrintLog(*t_, LogPrintMode::kWholeLog);
  ASSERT_EQ(printers_.documents.at(0).pages.size(), 1u);
  const RecordingCanvas& page = printers_.documents[0].pages[0];
  ASSERT_EQ(page.texts().size(), 2u);
  EXPECT_EQ(page.texts()[1]->text, "End output.");
  EXPECT_EQ(page.texts()[1]->at.y, 3 * kRow);
  EXPECT_TRUE(ui_.messages().empty());

  PrintLog(*t_, LogPrintMode::kToday);  // nothing of today in it
  EXPECT_EQ(Messages(),
            std::vector<std::string>{"Problem, no transactions found for that date: "
                                     "Please check 'old log file' for prior operations"});
}

// Both logs exist with different contents, so reading the wrong file would show in the printed
// line.
TEST_F(LogPrintoutTest, WholePreviousLogComesFromBun2) {
  Write(kLogFile, "current\r\n");
  Write(kOldLogFile, "previous\r\n");
  PrintLog(*t_, LogPrintMode::kPreviousLog);
  EXPECT_EQ(Lines(printers_.documents.at(0)), std::vector<std::string>{"previous"});
}

// The first line has 253 + 1 + 46 = 300 characters. Printing takes 253 of them, loses the next one
// and goes on with the remaining 46 as a line of their own. Byte 0x7F is kept although the other
// unprintable ones go, and the last piece is not printed because no line end follows it.
TEST_F(LogPrintoutTest, LongLinesSplitAndBytesThatAreNotTextAreLeftOut) {
  const std::string a(253, 'a');
  Write(kLogFile, a + "X" + std::string(46, 'b') + "\r\n" +  // X is dropped
                      "Caf\xE9 \x01\x7F" + "ok\tz\r\n" +     // 0xE9, 0x01, tab left out
                      "no line end");
  PrintLog(*t_, LogPrintMode::kWholeLog);
  EXPECT_EQ(Lines(printers_.documents.at(0)),
            (std::vector<std::string>{a, std::string(46, 'b'), "Caf \x7Fokz"}));
}

// Twelve lines fill one page of nine and put three on a second. Each copy is a document of its own
// that reads the log from the beginning, so neither the page number nor the reading position may
// carry over from the first copy.
TEST_F(LogPrintoutTest, TwoCopiesEachStartAgainAtPageOne) {
  std::string log;
  for (int n = 1; n <= 12; ++n) log += Numbered(n) + "\r\n";
  Write(kLogFile, log);
  // The answer holds whether the dialog was cancelled, the printer name and the number of copies.
  printers_.dialogAnswers.push_back({false, "", 2});
  PrintLog(*t_, LogPrintMode::kWholeLog);
  ASSERT_EQ(printers_.documents.size(), 2u);
  for (const RecordedDocument& doc : printers_.documents) {
    ASSERT_EQ(doc.pages.size(), 2u);
    EXPECT_EQ(Header(doc.pages[0]), "CORNER STORES Log file: 18/12/2026      Page: 1");
    EXPECT_EQ(Lines(doc).size(), 12u);
  }
}

// Forty lines would need five pages (4 x 9 + 4) and two copies are asked for, so stopping at two
// pages in one document shows that the cancel ends both the page loop and the copy loop.
TEST_F(LogPrintoutTest, CancelAfterPageTwoEndsTheDocumentThereAndPrintsNoMoreCopies) {
  std::string log;
  for (int n = 1; n <= 40; ++n) log += Numbered(n) + "\r\n";
  Write(kLogFile, log);
  printers_.dialogAnswers.push_back({false, "", 2});
  bool disabledWhilePrinting = false;
  // The callback runs while the job handles pending events between pages, which is the moment when
  // a button press can reach the cancel dialog.
  ui_.onPendingEvents([&] {
    ScriptedDialog* box = ui_.modeless("PrintDlgBox");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->title(), "Orvo");
    disabledWhilePrinting = !ui_.mainWindowEnabled();
    // Button 2 cancels. It is pressed once the second page is recorded, so that page is already
    // complete and no third one is begun.
    if (printers_.documents.back().pages.size() == 2) box->press(2);
  });
  PrintLog(*t_, LogPrintMode::kWholeLog);
  EXPECT_TRUE(disabledWhilePrinting);
  ASSERT_EQ(printers_.documents.size(), 1u);
  const RecordedDocument& doc = printers_.documents[0];
  EXPECT_EQ(doc.pages.size(), 2u);
  // A cancelled job still ends its document in the normal way, so the pages printed so far are
  // kept and the document is not aborted.
  EXPECT_TRUE(doc.ended);
  EXPECT_FALSE(doc.aborted);
  EXPECT_EQ(Lines(doc).size(), 18u);  // two whole pages
  EXPECT_TRUE(ui_.mainWindowEnabled());
  EXPECT_EQ(ui_.modeless("PrintDlgBox"), nullptr);
  // The printer is given back once, on the cancelled path too.
  EXPECT_EQ(printers_.released, 1);
}

TEST_F(LogPrintoutTest, UncancelledJobClosesItsDialogAndEnablesTheWindow) {
  Write(kLogFile, "one\r\n");
  int pumps = 0;
  ui_.onPendingEvents([&] { ++pumps; });
  PrintLog(*t_, LogPrintMode::kWholeLog);
  EXPECT_EQ(pumps, 1);  // once after the one page
  EXPECT_TRUE(ui_.mainWindowEnabled());
  EXPECT_EQ(ui_.modeless("PrintDlgBox"), nullptr);
  // The list of dialogs keeps those already closed, while the lookup by name above finds open
  // ones. Together they show that the dialog did appear, was modeless and is gone again.
  ASSERT_EQ(ui_.dialogs().size(), 1u);
  EXPECT_EQ(ui_.dialogs()[0].name, "PrintDlgBox");
  EXPECT_FALSE(ui_.dialogs()[0].modal);
}

// Cancelling the choice of printer comes before everything else in the job: no cancel dialog is
// opened, no document is started and no events are handled.
TEST_F(LogPrintoutTest, CancelledPrintDialogDoesNothing) {
  Write(kLogFile, "one\r\n");
  printers_.dialogAnswers.push_back({true, "", 1});
  PrintLog(*t_, LogPrintMode::kWholeLog);
  EXPECT_TRUE(printers_.documents.empty());
  EXPECT_TRUE(ui_.dialogs().empty());
  EXPECT_EQ(ui_.pendingEventRuns(), 0);
}

TEST_F(LogPrintoutTest, LogOfManyMegabytesIsPrintedToTheEnd) {
  std::string log;
  for (int n = 0; n < 200000; ++n)
    log += "09:00 18/12/2026  Transaction " + std::to_string(n) + "\r\n";
  Write(kLogFile, log);  // about 7 MB
  printers_.preparePage = [](RecordingCanvas& c) {
    LogPage(c);
    // Rows 2 to 20000 hold text, so ten pages take 199,990 of the 200,000 lines and the last ten
    // go on page 11, followed by "End output.".
    c.setDeviceCap(DeviceCap::kVertRes, 29 * 20000);  // 19 999 lines a page
  };
  PrintLog(*t_, LogPrintMode::kToday);
  ASSERT_EQ(printers_.documents.size(), 1u);
  const RecordedDocument& doc = printers_.documents[0];
  ASSERT_EQ(doc.pages.size(), 11u);
  EXPECT_NE(doc.pages.back().findText("09:00 18/12/2026  Transaction 199999"), nullptr);
  EXPECT_NE(doc.pages.back().findText("End output."), nullptr);
}

}  // namespace
}  // namespace orvo
