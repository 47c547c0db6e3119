// The printed terminal summary ("Print activity summary") and till closeout page: one page
// of text rows in the printer's own font, printed through the print dialog (always shown).
#pragma once

#include <cstdint>
#include <string>

#include "printing/print_job.h"
#include "tillaccounts/till_figures.h"

namespace orvo {

class Canvas;
struct Terminal;

enum class TotalsPageKind { kSummary, kCloseout };

// What the page shows; texts are record text (Windows-1252).
struct TillTotalsPage {
  TotalsPageKind kind = TotalsPageKind::kSummary;
  std::string heading;       // heading line 1
  std::string computerName;  // summary only
  std::string timeAndDate;   // "HH:MM" and the short date (else "%2d/%2d/%d")
  std::int64_t operatorNumber = 0;
  std::string operatorName;
  TillFigures figures;

  // From the live record, the counters, the computer name and the clock of `t`, now.
  static TillTotalsPage From(const Terminal& t, TotalsPageKind kind);
};

// Rows 0-2 the heading, the time and the operator; rows 4-8 the cash figures, 10-13 cheques
// and cards, 15 the till total; every row at x = 0, y = row x (tmHeight + tmExternalLeading).
// Petty cash is counted on the summary and negated on the closeout.
void DrawTillTotalsPage(Canvas& c, const TillTotalsPage& page);

// "Print activity summary": the print dialog, then the summary page as document "Orvo".
PrintOutcome PrintActivitySummary(Terminal& t);
// The closeout page of "Print, close and log off"; kNoPrinter when the dialog was cancelled.
PrintOutcome PrintCloseoutPage(Terminal& t);

}  // namespace orvo
