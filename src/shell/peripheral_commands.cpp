// The commands of the cash drawer and the pole display.
#include "peripherals/drawer.h"
#include "peripherals/pole_config_dialog.h"
#include "peripherals/till_config_dialog.h"
#include "serverlink/terminal.h"
#include "shell/command_actions.h"
#include "shell/shell.h"

namespace orvo::act {

void openDrawer(Shell& s, int) { OpenDrawer(s.t); }
void poleConfiguration(Shell& s, int) { RunPoleConfiguration(s.t); }
void tillConfiguration(Shell& s, int) { RunTillConfiguration(s.t); }

}  // namespace orvo::act
