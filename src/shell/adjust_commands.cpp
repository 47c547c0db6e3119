// The adjustment commands of the main window: price, weight, whole-sale discount, and the
// basket tables.
#include "basket/basket_tables.h"
#include "basket/sale.h"
#include "serverlink/terminal.h"
#include "shell/command_actions.h"
#include "shell/main_window_view.h"
#include "shell/shell.h"

namespace orvo::act {

void AdjustPrice(Shell& s, int) { s.adjust.adjustPrice(); }
void AdjustWeight(Shell& s, int) { s.adjust.adjustByWeight(); }
void AddDiscount(Shell& s, int) { s.adjust.addDiscount(); }

void BasketTable(Shell& s, int) {
  const int chosen = ChooseBasketTable(*s.t.sys.ui, s.t.currentTable);
  if (chosen != 0) SwitchTable(s.sale, chosen);
}

}  // namespace orvo::act
