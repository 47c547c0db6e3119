// Start-up and shutdown: the order of the steps around the main window's life.
#include "shell/startup.h"

#include <cstdio>

#include "payment/commit_settle.h"
#include "peripherals/pole_display.h"
#include "platform/base/cp1252.h"
#include "platform/system/date_format.h"
#include "platform/ui/ui.h"
#include "serverlink/config_file.h"
#include "serverlink/logon.h"
#include "serverlink/record_text.h"
#include "serverlink/server_link.h"
#include "serverlink/terminal.h"
#include "shell/category_buttons.h"
#include "shell/command_ids.h"
#include "shell/command_table.h"
#include "shell/main_window_view.h"
#include "shell/shell.h"
#include "tillaccounts/activity_log.h"

namespace orvo {

bool CheckDesktopWidth(Ui& ui, int desktopWidth) {
  if (desktopWidth >= kMinimumDesktopWidth) return true;
  ui.messageBox(Owner::kNone, "Program requires desktop of at least 800 by 600", "Problem");
  return false;
}

std::string ClientCaption(int hour, int minute, std::string_view longDate) {
  char head[64];
  std::snprintf(head, sizeof head, "Orvo Client    %02d:%02d  ", hour, minute);
  std::string caption = head;
  caption.append(longDate.substr(0, 79));  // the date buffer holds 80
  return caption;
}

std::string ClientCaption(const Services& sys) {
  const LocalTime now = sys.clock->now();
  std::string date;
  Result<std::string> d = sys.dates->format(now, "dddd MMMM d yyyy");
  if (d.ok()) date = Utf8ToCp1252(*d);
  return ClientCaption(now.hour, now.minute, date);
}

bool RunStartup(Shell& s) {
  Terminal& t = s.t;
  s.view.setCaption(ClientCaption(t.sys));
  const LocalTime now = t.sys.clock->now();
  t.start = {now.weekday, now.hour, now.minute, now.day, now.month, now.year};

  t.online = StartConnection(t);
  if (!OpenData(t, [&t] { return RotateActivityLog(t.sys); })) {
    t.dataOpened = false;  // nothing is written at exit
    s.view.postQuit(0);
    return false;
  }
  t.dataOpened = true;
  (void)WriteAtStart(t);       // tells the user itself; start-up goes on
  (void)LogSwitchedOn(t.sys);  // likewise
  if (t.online) {
    DownloadStockPictures(t);
    FirstPage(s);
  }
  // Before anything else: a commit an earlier run sent without knowing its answer. Offline,
  // one already answered is finished; the others wait for the server.
  (void)SettlePendingCommit(t, /*call=*/t.online);
  t.repeating = false;
  if (t.live.optionLong(kOptPoleInUse) != 0) PoleShowPassiveText(t);
  if (t.live.optionLong(kOptTooltipsOff) != 0) s.view.setTooltipsEnabled(false);
  s.view.focusEntry();
  return true;
}

// Online or not, nobody sells before an operator has logged on: offline against the
// passwords this till last received.
void AfterSplash(Shell& s) { DispatchCommand(s, cmd::kLogOff); }

void RunShutdown(Shell& s) {
  Terminal& t = s.t;
  if (!t.dataOpened) return;
  (void)SaveAtExit(t);  // tells the user itself; the log entries are still written
  (void)LogSwitchedOff(t.sys, t.live.operatorNumber, LoggedOnOperatorName(t.live));
}

}  // namespace orvo
