// The till-accounting commands of the Reports and Utilities menus: the totals dialogs and
// the summary printout, the closeout, petty cash, the log viewers, the log printouts and
// "Exit - print log".
#include "platform/base/cp1252.h"
#include "platform/ui/ui.h"
#include "printing/log_printout.h"
#include "printing/till_totals_page.h"
#include "serverlink/config_file.h"
#include "serverlink/logon.h"
#include "serverlink/record_text.h"
#include "serverlink/terminal.h"
#include "shell/command_actions.h"
#include "shell/command_ids.h"
#include "shell/command_table.h"
#include "shell/main_window_view.h"
#include "shell/shell.h"
#include "shell/small_dialogs.h"
#include "tillaccounts/activity_log.h"
#include "tillaccounts/log_print_day.h"
#include "tillaccounts/log_viewer.h"
#include "tillaccounts/petty_cash.h"
#include "tillaccounts/till_dialogs.h"

namespace orvo::act {
namespace {

TillFigures Figures(const Terminal& t) {
  return FiguresOf(t.counters, static_cast<double>(t.live.initialTill));
}

}  // namespace

void TerminalSummary(Shell& s, int) {
  ShowTerminalSummary(*s.t.sys.ui, Figures(s.t), Cp1252ToUtf8(ReadText(s.t.live.headingLines[0])),
                      s.t.sys.computerName);
}

void PrintSummary(Shell& s, int) { (void)PrintActivitySummary(s.t); }

void TillReconciliation(Shell& s, int) { ShowTillReconciliation(*s.t.sys.ui, Figures(s.t)); }

void TillCloseout(Shell& s, int) {
  Terminal& t = s.t;
  const TillFigures figures = Figures(t);
  const std::function<bool()> print = [&t] {
    return PrintCloseoutPage(t) == PrintOutcome::kPrinted;
  };
  if (RunTillCloseoutDialog(*t.sys.ui, figures, print) != CloseoutChoice::kClose) return;
  // Without its log entry the closeout has not happened: the operator stays logged on.
  if (!LogTillCloseout(t.sys, t.live.operatorNumber, LoggedOnOperatorName(t.live), figures)) return;
  DispatchCommand(s, cmd::kLogOff);
}

void PettyCash(Shell& s, int) {
  Terminal& t = s.t;
  std::string answer = kPettyCashPrompt;
  if (PromptBox(*t.sys.ui, answer, "") != 1) return;
  // Kept at once, as a commit's counters are: a till switched off without its exit keeps it.
  if (RecordPettyCash(t.sys, t.counters, Utf8ToCp1252(answer), t.live.operatorNumber,
                      LoggedOnOperatorName(t.live)))
    (void)KeepCounters(t);
}

void DisplayLog(Shell& s, int) { ShowLogViewer(s.t.sys); }
void DisplayPreviousLog(Shell& s, int) { ShowPreviousLogViewer(s.t.sys); }

void PrintLogToday(Shell& s, int) { PrintLog(s.t, LogPrintMode::kToday); }
void PrintLogFile(Shell& s, int) { PrintLog(s.t, LogPrintMode::kWholeLog); }
void PrintOldLog(Shell& s, int) { PrintLog(s.t, LogPrintMode::kPreviousLog); }

void PrintLogFromDay(Shell& s, int) {
  Ui& ui = *s.t.sys.ui;
  std::string answer = kDayPrompt;
  if (PromptBox(ui, answer, "") != 1) return;
  const std::optional<std::string> day = CheckedDayText(ui, answer);
  if (day) PrintLog(s.t, LogPrintMode::kFromDay, *day);
}

// Today's log as the last thing this run does; the program ends even when the print dialog
// was cancelled.
void ExitPrintLog(Shell& s, int) {
  PrintLog(s.t, LogPrintMode::kToday);
  s.view.postQuit(0);
}

}  // namespace orvo::act
