// The three totals dialogs: the caption of the summary, every field, the petty-cash sign,
// the notes, and the closeout's three buttons.
#include "tillaccounts/till_dialogs.h"

#include <map>

#include "doubles/comma_locale.h"
#include "till_accounts_fixture.h"
#include "tillaccounts/petty_cash.h"

namespace orvo {
namespace {

class TotalsDialogs : public TillAccountsTest {
 protected:
  // Total cash comes to 100 + 250.50 - 12.50 - 4.20 = 333.80, and the till total to 333.80 + 20 -
  // 5 + 75.25 = 424.05. The tests below expect these as text. The EFT refunds counter is left
  // unset to cover a zero field.
  TotalsDialogs() {
    TillCounters c;
    c[TillCounters::kCashSales] = 250.5;
    c[TillCounters::kChequeSales] = 20;
    c[TillCounters::kEftSales] = 75.25;
    c[TillCounters::kCashRefunds] = -12.5;
    c[TillCounters::kChequeRefunds] = -5;
    c[TillCounters::kPettyCash] = 4.2;
    figures = FiguresOf(c, 100);
  }
  // The fields of the dialog as the script saw them.
  std::function<void(ScriptedDialog&)> Capture(int press) {
    // Runs while the dialog is open and copies what it shows into the fixture, so a test can check
    // it after the call returns. The fields are read before the press, since the press may end the
    // dialog. The loop relies on the field ids being consecutive from kInitialTill to kPettyCash.
    return [this, press](ScriptedDialog& d) {
      title = d.title();
      for (int id = totals::kInitialTill; id <= totals::kPettyCash; ++id) fields[id] = d.text(id);
      d.press(press);
    };
  }
  // Compares a control's whole text, so a label that merely contains the words does not match.
  static bool HasText(const DialogTemplate& t, std::string_view text) {
    for (const Control& c : t.controls)
      if (c.text == text) return true;
    return false;
  }

  TillFigures figures;
  std::string title;
  std::map<int, std::string> fields;
};

TEST_F(TotalsDialogs, SummaryShowsItsCaptionAndPettyCashAsCounted) {
  ui.onModal("STATUS", Capture(1));
  ShowTerminalSummary(ui, figures, "Corner Café", "TILL1");
  EXPECT_EQ(title, "Corner Café  Terminal Summary: TILL1");
  const std::map<int, std::string> expected = {
      {totals::kInitialTill, "100.00"}, {totals::kCash, "250.50"},
      {totals::kCheque, "20.00"},       {totals::kCashRefunds, "-12.50"},
      {totals::kTillTotal, "424.05"},   {totals::kEft, "75.25"},
      {totals::kTotalCash, "333.80"},   {totals::kChequeRefunds, "-5.00"},
      {totals::kEftRefunds, "0.00"},    {totals::kPettyCash, "4.20"}};
  // Comparing whole maps also fails on a missing or extra id, which field-by-field checks could
  // miss.
  EXPECT_EQ(fields, expected);
}

TEST_F(TotalsDialogs, ReconciliationAndCloseoutShowPettyCashNegated) {
  ui.onModal("809", Capture(1));
  ShowTillReconciliation(ui, figures);
  EXPECT_EQ(title, "Till reconciliation");
  EXPECT_EQ(fields[totals::kPettyCash], "-4.20");
  EXPECT_EQ(fields[totals::kTotalCash], "333.80");  // subtracted all the same

  // The second capture overwrites the title and the same field ids, so the checks after it see the
  // closeout and not the reconciliation.
  ui.onModal("810", Capture(2));
  EXPECT_EQ(RunTillCloseoutDialog(ui, figures, nullptr), CloseoutChoice::kCancelled);
  EXPECT_EQ(title, "Till closeout");
  EXPECT_EQ(fields[totals::kPettyCash], "-4.20");
  EXPECT_EQ(fields[totals::kTillTotal], "424.05");
}

TEST_F(TotalsDialogs, EveryDialogCarriesTheLayoutAndItsNotes) {
  // The templates are inspected directly, without opening a dialog, so no script is needed.
  const DialogTemplate* all[] = {&TerminalSummaryTemplate(), &TillReconciliationTemplate(),
                                 &TillCloseoutTemplate()};
  for (const DialogTemplate* t : all) {
    SCOPED_TRACE(t->name);
    EXPECT_TRUE(HasText(*t, kFiguresNote));
    // Checks both directions: the reset note must be present on the reconciliation and the
    // closeout, and absent from the summary.
    EXPECT_EQ(HasText(*t, kResetNote), t->name != "STATUS");
    EXPECT_TRUE(HasText(*t, "Till total"));
  }
  EXPECT_TRUE(HasText(TerminalSummaryTemplate(), "Finish"));
  EXPECT_TRUE(HasText(TillReconciliationTemplate(), "Finish"));
  for (const char* b : {"Close and log off", "Print, close and log off", "Cancel"})
    EXPECT_TRUE(HasText(TillCloseoutTemplate(), b)) << b;
}

TEST_F(TotalsDialogs, FiguresAndThePettyCashEntryKeepTheirPointUnderACommaLocale) {
  const CommaLocale comma;
  // Stops the test if the comma locale could not be set up, as the checks below would then prove
  // nothing.
  ASSERT_EQ(comma.failure(), "");
  ui.onModal("809", Capture(1));
  ShowTillReconciliation(ui, figures);
  EXPECT_EQ(fields[totals::kCash], "250.50");
  EXPECT_EQ(fields[totals::kPettyCash], "-4.20");
  TillCounters c;
  // A parse that followed the locale would stop at the point and read 4.205 as 4. Getting 4.21 in
  // both the counter and the log shows that reading, rounding and writing all keep the point.
  RecordPettyCash(sys, c, "4.205", 3, "Jo");
  EXPECT_EQ(c[TillCounters::kPettyCash], 4.21);
  EXPECT_NE(Log().find("Total: 4.21\r\n"), std::string::npos) << Log();
}

TEST_F(TotalsDialogs, CloseoutButtons) {
  // Close and log off.
  ui.onModal("810", [](ScriptedDialog& d) { d.press(1); });
  EXPECT_EQ(RunTillCloseoutDialog(ui, figures, nullptr), CloseoutChoice::kClose);

  // Print, close and log off: a cancelled print dialog keeps the closeout open; printing
  // ends it as "Close and log off" does.
  int prints = 0;
  bool answer = false;
  // Captures by reference, so the script can change the answer between two presses of the same
  // button. This works because the callback runs during the press.
  const std::function<bool()> print = [&] {
    ++prints;
    return answer;
  };
  ui.onModal("810", [&](ScriptedDialog& d) {
    d.press(totals::kPrintCloseAndLogOff);
    EXPECT_FALSE(d.ended());
    answer = true;
    d.press(totals::kPrintCloseAndLogOff);
    EXPECT_TRUE(d.ended());
  });
  // The result is the same kClose as without printing, so the count is what proves that both
  // presses reached the callback: one refused, one accepted.
  EXPECT_EQ(RunTillCloseoutDialog(ui, figures, print), CloseoutChoice::kClose);
  EXPECT_EQ(prints, 2);
}

}  // namespace
}  // namespace orvo
