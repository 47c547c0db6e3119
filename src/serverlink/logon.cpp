// Logon: the check of the typed password and what a logon changes.
#include "serverlink/logon.h"

#include "platform/base/cp1252.h"
#include "platform/system/clock.h"
#include "platform/ui/ui.h"
#include "serverlink/logon_dialog.h"
#include "serverlink/record_text.h"
#include "serverlink/terminal.h"
#include "tillaccounts/activity_log.h"
#include "tillaccounts/time_stamps.h"

namespace orvo {
namespace {

constexpr char kNoPasswordsYet[] =
    "Connect to the server once to receive the operators' passwords.";

// A till that has never been online holds no passwords at all (the configuration tool writes
// none): its empty slots say nothing about the operators, so they must not open the till.
bool PasswordsKnown(const Terminal& t) {
  if (t.passwordsReceived) return true;
  for (int op = kFirstOperator; op <= kLastOperator; ++op)
    if (t.live.passwords[op][0] != '\0') return true;
  return false;
}

}  // namespace

LogonResult RunLogon(Terminal& t, const LogonWindow& w) {
  Ui& ui = *t.sys.ui;
  LogonDialog proc(t.live, ui.mainWindowRect());
  const int result = ui.runModal(LogonTemplate(), proc, Owner::kMainWindow);
  if (result == 2) return LogonResult::kCancelled;
  if (result != 1) return LogonResult::kClosed;
  if (w.focusEntry) w.focusEntry();
  const long op = proc.number();
  if (op < kFirstOperator || op > kLastOperator) return LogonResult::kRefused;
  const std::string stored = ReadText(t.live.passwords[op]);
  if (stored.empty() && !PasswordsKnown(t)) {
    ui.messageBox(Owner::kMainWindow, kNoPasswordsYet, "Logon");
    return LogonResult::kRefused;
  }
  if (Utf8ToCp1252(proc.password()) != stored) return LogonResult::kRefused;

  t.live.operatorNumber = op;
  if (w.refreshMenu) w.refreshMenu();
  const LocalTime now = Now(t.sys);
  t.live.setTimeLong(kLogonMinute, now.minute);
  t.live.setTimeLong(kLogonHour, now.hour);
  t.live.setTimeLong(kLogonDay, now.day);
  t.live.setTimeLong(kLogonMonth, now.month);
  t.live.setTimeLong(kLogonYear, now.year);
  const std::string name = ReadText(t.live.operatorNames[op - 1]);
  LogLogon(t.sys, now, op, name);  // a log that cannot be written does not stop the logon
  if (w.setCaption) w.setCaption(LogonCaption(t.live, op));
  return LogonResult::kLoggedOn;
}

bool LogonUntilLoggedOn(Terminal& t, const LogonWindow& w) {
  Ui& ui = *t.sys.ui;
  auto leave = [&w] {
    if (w.exit) w.exit();
    return false;
  };
  for (;;) {
    // The server's operators, when it answers, rather than the ones kept in orvc.cfg.
    if (!t.passwordsReceived && w.reconnect) w.reconnect();
    if (!PasswordsKnown(t)) {
      switch (ui.messageBox(Owner::kMainWindow, kNoPasswordsChoice, "Logon", Buttons::kYesNoCancel,
                            Icon::kWarning)) {
        case kAnswerYes:
          if (w.serverDialog) w.serverDialog();
          continue;
        case kAnswerNo:
          continue;
        default:
          return leave();
      }
    }
    switch (RunLogon(t, w)) {
      case LogonResult::kLoggedOn:
        return true;
      case LogonResult::kClosed:
        return false;
      case LogonResult::kRefused:
        break;
      case LogonResult::kCancelled:
        if (ui.messageBox(Owner::kMainWindow, kNoOperatorChoice, "Logon", Buttons::kOkCancel,
                          Icon::kQuestion) != kAnswerOk)
          return leave();
        break;  // the loop tries the server again when it has not answered
    }
  }
}

}  // namespace orvo
