// The Basket's commands as the main window sends them: entry texts go over as UTF-8.
#include "basket/basket.h"
#include "basket/basket_commands.h"
#include "platform/base/cp1252.h"
#include "serverlink/terminal.h"
#include "shell/command_actions.h"
#include "shell/main_window_view.h"
#include "shell/shell.h"

namespace orvo {

void EmptySale(Shell& s) { EmptyBasket(s.sale); }

void AddItemByNumber(Shell& s, std::int64_t number) { AddItem(s.sale, number); }

void AddItemFromText(Shell& s, const std::string& entryText) {
  AddItem(s.sale, 0, Cp1252ToUtf8(entryText));
}

namespace act {

void TradeToggle(Shell& s, int) { ToggleTradePrices(s.sale); }

void VoidLine(Shell& s, int) { RemoveSelectedLine(s.sale); }

void RepeatLast(Shell& s, int) {
  RepeatLast(s.sale, Cp1252ToUtf8(ReadEntryText(s)));
  s.view.setEntryText("");
}

void EmptyBasket(Shell& s, int) { EmptySale(s); }

}  // namespace act
}  // namespace orvo
