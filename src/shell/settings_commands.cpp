// The commands that change this till's settings: the Server dialog, the receipt printer and
// Initialize configuration file.
#include "payment/commit_settle.h"
#include "printing/printer_settings_dialog.h"
#include "serverlink/config_file.h"
#include "serverlink/parameters_record.h"
#include "serverlink/server_dialog.h"
#include "serverlink/server_link.h"
#include "serverlink/terminal.h"
#include "shell/category_buttons.h"
#include "shell/command_actions.h"
#include "shell/main_window_view.h"
#include "shell/shell.h"

namespace orvo {

void AfterReconnect(Shell& s, int oldCategory) {
  // The server's record brings its own category and code-entry mode.
  s.view.repaintCategorySelector(oldCategory, s.t.live.optionLong(kOptCategory));
  s.view.repaintItemButtons();
  s.view.repaintTotals();
  DownloadStockPictures(s.t);
  FirstPage(s);
  (void)SettlePendingCommit(s.t, /*call=*/true);
}

bool ServerDialogAndRefresh(Shell& s) {
  const int oldCategory = s.t.live.optionLong(kOptCategory);
  if (!RunServerDialog(s.t)) return false;
  AfterReconnect(s, oldCategory);
  return true;
}

bool ReconnectAndRefresh(Shell& s) {
  const int oldCategory = s.t.live.optionLong(kOptCategory);
  if (!Reconnect(s.t)) return false;
  AfterReconnect(s, oldCategory);
  return true;
}

namespace act {

void ReceiptSettings(Shell& s, int) { RunPrinterSettings(s.t); }

// After a successful reconnection the till starts over as at an online start.
void ServerDialog(Shell& s, int) {
  if (ServerDialogAndRefresh(s)) LogonUntilDone(s);
}

// Reports its outcome itself ("Complete" / "Reset", or the failure).
void InitializeConfig(Shell& s, int) { (void)InitializeConfigurationFile(s.t); }

}  // namespace act
}  // namespace orvo
