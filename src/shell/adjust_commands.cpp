// The adjustment commands of the main window: price, weight, whole-sale discount, and the
// basket tables.
#include "basket/adjust_dialogs.h"
#include "basket/basket_tables.h"
#include "basket/sale.h"
#include "serverlink/terminal.h"
#include "shell/command_actions.h"
#include "shell/main_window_view.h"
#include "shell/shell.h"

namespace orvo::act {
namespace {

AdjustDialogs& DialogsOf(Shell& s) {
  if (!s.adjust)
    s.adjust = std::make_shared<AdjustDialogs>(s.sale, [&view = s.view] { view.focusEntry(); });
  return *s.adjust;
}

}  // namespace

void AdjustPrice(Shell& s, int) { DialogsOf(s).adjustPrice(); }
void AdjustWeight(Shell& s, int) { DialogsOf(s).adjustByWeight(); }
void AddDiscount(Shell& s, int) { DialogsOf(s).addDiscount(); }

void BasketTable(Shell& s, int) {
  const int chosen = ChooseBasketTable(*s.t.sys.ui, s.t.currentTable);
  if (chosen != 0) SwitchTable(s.sale, chosen);
}

}  // namespace orvo::act
