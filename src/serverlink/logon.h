// Logon of an operator ("associate"): the "pasbo2" dialog, the password check, the logged-on
// operator with its logon time, its log entry and the main window's caption.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/ui/dialog_template.h"

namespace orvo {

struct Terminal;
struct ParametersRecord;

// Control ids of "pasbo2".
namespace pasbo2 {
inline constexpr int kPassword = 1101;  // digits only, shown as asterisks
inline constexpr int kOperator = 1102;  // read-only: "%d %s"
inline constexpr int kUp = 2400;
inline constexpr int kDown = 2401;
inline constexpr int kKey1 = 2402, kKey2 = 2403, kKey3 = 2404, kKey4 = 2405, kKey5 = 2407,
                     kKey6 = 2406, kKey7 = 2408, kKey8 = 2409, kKey9 = 2410, kKey0 = 2412;
inline constexpr int kClear = 2411;  // "C"
inline constexpr int kErase = 2413;  // "CE"
}  // namespace pasbo2

inline constexpr int kFirstOperator = 1;
inline constexpr int kLastOperator = 99;
inline constexpr std::size_t kPasswordRead = 9;  // only the first nine characters count

const DialogTemplate& LogonTemplate();

// What the logon changes on the main window; an empty member is skipped.
struct LogonWindow {
  std::function<void(std::string_view caption)> setCaption;  // record text
  std::function<void()> refreshMenu;                         // the menu's check marks
  std::function<void()> focusEntry;
  // Tries the server again (quietly); true when it answered and the till is online.
  std::function<bool()> reconnect;
  // The Server dialog; true when it connected.
  std::function<bool()> serverDialog;
  // Ends the program (through its normal exit).
  std::function<void()> exit;
};

// The operator before or after `from` that is not left out of the logon list, wrapping
// 1 <-> 99. When every other operator is left out it is `from` itself, so the selection
// stays where it is.
int PreviousListedOperator(const ParametersRecord& p, int from);
int NextListedOperator(const ParametersRecord& p, int from);

// The name of the operator logged on now (record text); empty outside 1 to 99.
std::string LoggedOnOperatorName(const ParametersRecord& p);

// "Orvo Retail    Assoc: %I64d, %s" with the operator's number and name (record text).
std::string LogonCaption(const ParametersRecord& p, std::int64_t op);

enum class LogonResult {
  kLoggedOn,
  kRefused,    // wrong password or number: the dialog is to be shown again
  kClosed,     // the dialog host closed the dialog itself (the program is going away)
  kCancelled,  // Escape or Cancel: the cashier is to choose how to go on
};

// Shows the logon dialog once and, on a good password, logs the operator on.
LogonResult RunLogon(Terminal& t, const LogonWindow& w);
// As callers use it: true when an operator has logged on.
inline bool Logon(Terminal& t, const LogonWindow& w) {
  return RunLogon(t, w) == LogonResult::kLoggedOn;
}
// Until an operator has logged on: a till without the server's passwords first tries the
// server (w.reconnect); one that has never received any says so and offers the Server
// dialog, another try of the server, or the exit; Escape in the logon offers another try of
// the server or the exit. Returns false when the host closed the dialog or the cashier chose
// to exit (w.exit has run).
bool LogonUntilLoggedOn(Terminal& t, const LogonWindow& w);

inline constexpr char kNoPasswordsChoice[] =
    "This till has not received the operators' passwords from the server yet, so nobody can "
    "log on.\n\nYes: enter the server's address (Server dialog).\nNo: try the server "
    "again.\nCancel: exit Orvo.";
inline constexpr char kNoOperatorChoice[] =
    "No operator is logged on: the till cannot be used without one.\n\nOK: try the server "
    "again and log on.\nCancel: exit Orvo.";

}  // namespace orvo
