// The printed terminal summary and closeout page: rows, figures, the petty-cash sign, and
// the print dialog that is always shown.
#include "printing/till_totals_page.h"

#include "doubles/comma_locale.h"
#include "doubles/long_names_dates.h"
#include "printing_fixture.h"

namespace orvo {
namespace {

// Fills the till's counters with one set of figures and compares whole pages against them, so both
// page kinds are checked on the same amounts.
class TotalsPageTest : public PrintingTest {
 protected:
  TotalsPageTest() {
    sys_.computerName = "TILL1";
    printers_.install("Office");
    printers_.defaultPrinter = "Office";
    p().initialTill = 100;
    TillCounters& c = t_->counters;
    c[TillCounters::kCashSales] = 250.5;
    // Refunds are counted as negative amounts and simply added, while petty cash is counted as
    // positive and subtracted: 100 + 250.50 - 12.50 - 4.20 = 333.80 total cash.
    c[TillCounters::kCashRefunds] = -12.5;
    c[TillCounters::kChequeSales] = 20;
    c[TillCounters::kEftSales] = 75.25;
    c[TillCounters::kPettyCash] = 4.2;
  }
  // Turns the page into pairs of row and text in drawing order, and checks on the way that each
  // text starts at the left edge.
  static std::vector<std::pair<int, std::string>> Rows(const RecordingCanvas& c) {
    std::vector<std::pair<int, std::string>> rows;
    for (const DrawOp* o : c.texts()) {
      EXPECT_EQ(o->at.x, 0);
      rows.push_back({o->at.y / kL, o->text});
    }
    return rows;
  }
  // The two page kinds differ in the heading and the petty cash line, so just these are passed in.
  // Rows 3, 9 and 14 stay blank between the blocks. The till total is 333.80 + 20.00 + 75.25 =
  // 429.05.
  std::vector<std::pair<int, std::string>> Expected(const char* heading, const char* petty) {
    return {{0, heading},
            {1, "14:05 Fri 18 Dec 26"},
            {2, "Assoc: 3, Jo"},
            {4, "Initial till: 100.00"},
            {5, "Cash: 250.50"},
            {6, "Cash refunds: -12.50"},
            {7, petty},
            {8, "Total cash: 333.80"},
            {10, "Ch: 20.00"},
            {11, "Ch refunds: 0.00"},
            {12, "EFT: 75.25"},
            {13, "EFT refunds: 0.00"},
            {15, "Till total: 429.05"}};
  }
};

TEST_F(TotalsPageTest, SummaryPageShowsPettyCashAsCounted) {
  RecordingCanvas c;
  ReceiptPage(c);
  DrawTillTotalsPage(c, TillTotalsPage::From(*t_, TotalsPageKind::kSummary));
  EXPECT_EQ(Rows(c), Expected("CORNER STORES  Terminal Summary: TILL1", "Petty cash: 4.20"));
}

// The sign is a matter of display: the total cash is 333.80 on this page as on the summary.
TEST_F(TotalsPageTest, CloseoutPageShowsPettyCashNegated) {
  RecordingCanvas c;
  ReceiptPage(c);
  DrawTillTotalsPage(c, TillTotalsPage::From(*t_, TotalsPageKind::kCloseout));
  EXPECT_EQ(Rows(c), Expected("CORNER STORES  Till closeout", "Petty cash: -4.20"));
}

TEST_F(TotalsPageTest, PageKeepsItsPointUnderACommaLocale) {
  const CommaLocale comma;
  ASSERT_EQ(comma.failure(), "");
  RecordingCanvas c;
  ReceiptPage(c);
  DrawTillTotalsPage(c, TillTotalsPage::From(*t_, TotalsPageKind::kCloseout));
  EXPECT_EQ(Rows(c), Expected("CORNER STORES  Till closeout", "Petty cash: -4.20"));
}

// When the short date cannot be made, the page prints day, month and year as numbers instead.
TEST_F(TotalsPageTest, DateFallsBackToNumbersWhenTheShortDateCannotBeMade) {
  // The system holds a pointer to this local object, so it has to outlive the calls below.
  LongNamesDateFormatter longNames;
  sys_.dates = &longNames;
  const TillTotalsPage page = TillTotalsPage::From(*t_, TotalsPageKind::kSummary);
  EXPECT_EQ(page.timeAndDate, "14:05 18/12/2026");
  clock_.set(LocalTime{2026, 2, 3, 7, 9, 0, 2});
  // A single-digit day or month is padded with a space and the hour with a zero, hence two spaces
  // after the time.
  EXPECT_EQ(TillTotalsPage::From(*t_, TotalsPageKind::kSummary).timeAndDate, "07:09  3/ 2/2026");
}

// The settings are chosen to tempt the code into printing without asking: the dialog is switched
// off and a receipt printer is chosen and installed.
TEST_F(TotalsPageTest, ActivitySummaryAlwaysShowsThePrintDialog) {
  p().setOption(kOptShowPrintDialog, 0);  // "Omit print confirm" does not apply here
  p().setReceiptPrinterChoice(1);         // nor does the receipt printer
  printers_.install("Receipts");
  EXPECT_EQ(PrintActivitySummary(*t_), PrintOutcome::kPrinted);
  EXPECT_EQ(printers_.shownDialogs, 1);
  EXPECT_EQ(printers_.silentDialogs, 0);
  // No printer was opened directly; the document went through the dialog.
  EXPECT_EQ(printers_.opened, 0);
  ASSERT_EQ(printers_.documents.size(), 1u);
  EXPECT_EQ(printers_.documents[0].name, "Orvo");
  ASSERT_EQ(printers_.documents[0].pages.size(), 1u);
  EXPECT_NE(printers_.documents[0].pages[0].findText("Petty cash: 4.20"), nullptr);
}

// Cancelling is reported as having no printer, and no document is started, not even an empty one.
TEST_F(TotalsPageTest, CancelledDialogPrintsNothing) {
  printers_.dialogAnswers.push_back({true, "", 1});
  EXPECT_EQ(PrintCloseoutPage(*t_), PrintOutcome::kNoPrinter);
  EXPECT_TRUE(printers_.documents.empty());
}

}  // namespace
}  // namespace orvo
