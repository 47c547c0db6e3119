// The three totals dialogs over one layout of read-only figures: the terminal summary
// "STATUS", the till reconciliation 809 and the till closeout 810 with its three buttons.
#pragma once

#include <functional>
#include <string_view>

#include "platform/ui/dialog_template.h"
#include "tillaccounts/till_figures.h"

namespace orvo {

class Ui;

// Control ids of the shared layout.
namespace totals {
inline constexpr int kInitialTill = 1250;
inline constexpr int kCash = 1251;
inline constexpr int kCheque = 1252;
inline constexpr int kCashRefunds = 1253;
inline constexpr int kTillTotal = 1254;
inline constexpr int kEft = 1255;
inline constexpr int kTotalCash = 1256;
inline constexpr int kChequeRefunds = 1257;
inline constexpr int kEftRefunds = 1258;
inline constexpr int kPettyCash = 1259;
inline constexpr int kPrintCloseAndLogOff = 2400;  // 810 only
}  // namespace totals

inline constexpr const char* kFiguresNote =
    "The figures include customer balance payments and exclude credit sales and credit refunds.";
inline constexpr const char* kResetNote =
    "Note: The values are automatically reset at the start of each day.";

const DialogTemplate& TerminalSummaryTemplate();     // "STATUS"
const DialogTemplate& TillReconciliationTemplate();  // 809
const DialogTemplate& TillCloseoutTemplate();        // 810

// "%s  Terminal Summary: %s" with heading line 1 and the computer name (UTF-8).
std::string TerminalSummaryCaption(std::string_view heading, std::string_view computerName);

// The terminal summary, modal; petty cash shown as counted. Texts are UTF-8.
void ShowTerminalSummary(Ui& ui, const TillFigures& f, std::string_view heading,
                         std::string_view computerName);
// The till reconciliation, modal; petty cash shown negated.
void ShowTillReconciliation(Ui& ui, const TillFigures& f);

// The till closeout dialog, petty cash negated. "Cancel" gives kCancelled. "Print, close and
// log off" calls `printPage`, which prints the closeout page and answers false when its print
// dialog was cancelled: the closeout dialog then stays open; otherwise, as with "Close and
// log off", the dialog ends with kClose and the caller logs the closeout and logs off.
enum class CloseoutChoice { kCancelled, kClose };
CloseoutChoice RunTillCloseoutDialog(Ui& ui, const TillFigures& f,
                                     const std::function<bool()>& printPage);

}  // namespace orvo
