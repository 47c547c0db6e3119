// The drawer and pole display as the rest of the till calls them, over the Terminal.
#include <cstring>

#include "peripherals/drawer.h"
#include "peripherals/pole_config_dialog.h"
#include "peripherals/pole_display.h"
#include "peripherals/till_config_dialog.h"
#include "serverlink/sell_offline.h"
#include "serverlink/terminal.h"

namespace orvo {
namespace {

// Each call builds its settings afresh from the live record and makes a Drawer or PoleDisplay just
// for that call, so a changed setting counts from the next call on. The drawer and pole calls need
// both ports and a user interface, and return silently without them, since both pointers are
// dereferenced straight after. The two configuration calls edit a local copy of the settings and
// write it back once the dialog has closed.
bool CanUsePorts(const Terminal& t) { return t.sys.ports && t.sys.ui; }

}  // namespace

void OpenDrawer(Terminal& t) {
  if (!CanUsePorts(t)) return;
  Drawer(*t.sys.ports, *t.sys.printers, *t.sys.ui).open(DrawerSettings::From(t.live));
}

void SendCustomReceiptSequence(Terminal& t) {
  if (!CanUsePorts(t)) return;
  Drawer(*t.sys.ports, *t.sys.printers, *t.sys.ui)
      .sendCustomReceiptSequence(DrawerSettings::From(t.live));
}

void PoleShowPassiveText(Terminal& t) {
  const PoleSettings s = PoleSettings::From(t.live);
  // A pole not in use ends the call before any display is made.
  if (!s.inUse || !CanUsePorts(t)) return;
  PoleDisplay(*t.sys.ports, *t.sys.ui).showPassiveText(s);
}

void PoleShowItemLine(Terminal& t, std::string_view description, double lineTotal) {
  const PoleSettings s = PoleSettings::From(t.live);
  if (!s.inUse || !CanUsePorts(t)) return;
  PoleDisplay(*t.sys.ports, *t.sys.ui).showItemLine(s, description, lineTotal);
}

void PoleShowTotal(Terminal& t, double total) {
  const PoleSettings s = PoleSettings::From(t.live);
  if (!s.inUse || !CanUsePorts(t)) return;
  PoleDisplay(*t.sys.ports, *t.sys.ui).showTotal(s, total);
}

void PoleShowTenderAndChange(Terminal& t) {
  const PoleSettings s = PoleSettings::From(t.live);
  if (!s.inUse || !CanUsePorts(t)) return;
  PoleDisplay(*t.sys.ports, *t.sys.ui).showTenderAndChange(s, t.tendered, t.change);
}

void RunTillConfiguration(Terminal& t) {
  DrawerSettings s = DrawerSettings::From(t.live);
  // The dialog gets references to these two locals, so the live record stays untouched while it is
  // open.
  std::int32_t offline = OfflineChoiceOf(t.live);
  TillConfigDialog proc(s, offline);
  // The dialog ends with 1 on OK and 2 on Cancel; both locals are written back only after OK.
  if (t.sys.ui->runModal(TillConfigTemplate(), proc, Owner::kMainWindow) == 1) {
    s.storeInto(t.live);
    t.live.setOptionLong(kOptKept3, offline);
  }
}

void RunPoleConfiguration(Terminal& t) {
  // Checked before the dialog opens, because the display handed to it is built from both pointers.
  if (!CanUsePorts(t)) return;
  PoleSettings s = PoleSettings::From(t.live);
  PoleDisplay display(*t.sys.ports, *t.sys.ui);
  PoleConfigDialog proc(s, display);
  t.sys.ui->runModal(PoleConfigTemplate(), proc, Owner::kMainWindow);
  // OK stores everything; a Preview stored the texts and lists even when cancelled after.
  s.storeInto(t.live);
}

}  // namespace orvo
