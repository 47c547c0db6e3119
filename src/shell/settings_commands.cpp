// The commands that change this till's settings: the Server dialog, the receipt printer and
// Initialize configuration file.
#include "printing/printer_settings_dialog.h"
#include "serverlink/config_file.h"
#include "serverlink/server_dialog.h"
#include "serverlink/terminal.h"
#include "shell/category_buttons.h"
#include "shell/command_actions.h"
#include "shell/shell.h"

namespace orvo::act {

void receiptSettings(Shell& s, int) { RunPrinterSettings(s.t); }

// After a successful reconnection the till starts over as at an online start.
void serverDialog(Shell& s, int) {
  if (!RunServerDialog(s.t)) return;
  downloadStockPictures(s.t);
  firstPage(s);
  logonUntilDone(s);
}

// Reports its outcome itself ("Complete" / "Reset", or the failure).
void initializeConfig(Shell& s, int) { (void)InitializeConfigurationFile(s.t); }

}  // namespace orvo::act
