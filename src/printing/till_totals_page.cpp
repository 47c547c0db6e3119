// The summary and closeout page.
#include "printing/till_totals_page.h"

#include "platform/base/cp1252.h"
#include "platform/base/number_text.h"
#include "platform/gdi/canvas.h"
#include "serverlink/logon.h"
#include "serverlink/record_text.h"
#include "serverlink/terminal.h"
#include "tillaccounts/time_stamps.h"

namespace orvo {

// Copies the till's figures and texts into a page and draws that page as rows of text. PrintTotals
// fills the page before it calls PrintWithDialog, whose callback draws from the copy, so the
// drawing never goes back to the Terminal. The two public functions differ only in the kind they
// pass, which selects the heading and the sign of petty cash. From needs t.sys.dates to be set, as
// it has no fallback formatter.
TillTotalsPage TillTotalsPage::From(const Terminal& t, TotalsPageKind kind) {
  TillTotalsPage page;
  page.kind = kind;
  page.heading = ReadText(t.live.headingLines[0]);
  page.computerName = t.sys.computerName;
  const LocalTime now = Now(t.sys);
  page.timeAndDate = ClockTime(ClockText(now)) + " " + EntryDate(now, *t.sys.dates);
  page.operatorNumber = t.live.operatorNumber;
  page.operatorName = LoggedOnOperatorName(t.live);
  page.figures = FiguresOf(t.counters, static_cast<double>(t.live.initialTill));
  return page;
}

void DrawTillTotalsPage(Canvas& c, const TillTotalsPage& page) {
  const TextMetrics m = c.textMetrics();
  // The spacing follows whatever font the canvas has selected on entry; no font is chosen here.
  const int line = m.height + m.externalLeading;
  const auto row = [&](int n, const std::string& text) {
    c.textOut(0, n * line, Cp1252ToUtf8(text));
  };
  const auto figure = [&](int n, const char* label, double value) {
    row(n, std::string(label) + ": " + FigureText(value));
  };
  const TillFigures& f = page.figures;
  row(0, page.kind == TotalsPageKind::kSummary
             ? page.heading + "  Terminal Summary: " + page.computerName
             : page.heading + "  Till closeout");
  row(1, page.timeAndDate);
  row(2, CFormat("Assoc: %lld, ", static_cast<long long>(page.operatorNumber)) + page.operatorName);
  // Row numbers are fixed, so the unused rows 3, 9 and 14 are the blank lines between the groups.
  figure(4, "Initial till", f.initialTill);
  figure(5, "Cash", f.cash);
  figure(6, "Cash refunds", f.cashRefunds);
  figure(7, "Petty cash",
         PettyCashShown(f, page.kind == TotalsPageKind::kSummary ? PettyCashSign::kPositive
                                                                 : PettyCashSign::kNegated));
  figure(8, "Total cash", f.totalCash);
  figure(10, "Ch", f.cheque);
  figure(11, "Ch refunds", f.chequeRefunds);
  figure(12, "EFT", f.eft);
  figure(13, "EFT refunds", f.eftRefunds);
  figure(15, "Till total", f.tillTotal);
}

namespace {

PrintOutcome PrintTotals(Terminal& t, TotalsPageKind kind) {
  // The time is the moment the command was given, not when the dialog was answered.
  const TillTotalsPage page = TillTotalsPage::From(t, kind);
  // The callback holds a reference to the local page, so it must run before PrintWithDialog
  // returns and must not be kept for later.
  return PrintWithDialog(t, [&page](Canvas& c) { DrawTillTotalsPage(c, page); });
}

}  // namespace

PrintOutcome PrintActivitySummary(Terminal& t) { return PrintTotals(t, TotalsPageKind::kSummary); }
PrintOutcome PrintCloseoutPage(Terminal& t) { return PrintTotals(t, TotalsPageKind::kCloseout); }

}  // namespace orvo
