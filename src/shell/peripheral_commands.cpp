// The commands of the cash drawer and the pole display.
#include "peripherals/drawer.h"
#include "peripherals/pole_config_dialog.h"
#include "peripherals/till_config_dialog.h"
#include "serverlink/terminal.h"
#include "shell/command_actions.h"
#include "shell/shell.h"

namespace orvo::act {

void OpenDrawer(Shell& s, int) { OpenDrawer(s.t); }
void PoleConfiguration(Shell& s, int) { RunPoleConfiguration(s.t); }
void TillConfiguration(Shell& s, int) { RunTillConfiguration(s.t); }

}  // namespace orvo::act
