// The commands that change this till's settings: receipt printer and Initialize
// configuration file.
#include "printing/printer_settings_dialog.h"
#include "serverlink/config_file.h"
#include "serverlink/terminal.h"
#include "shell/command_actions.h"
#include "shell/shell.h"

namespace orvo::act {

void receiptSettings(Shell& s, int) { RunPrinterSettings(s.t); }

// Reports its outcome itself ("Complete" / "Reset", or the failure).
void initializeConfig(Shell& s, int) { (void)InitializeConfigurationFile(s.t); }

}  // namespace orvo::act
