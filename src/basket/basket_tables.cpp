// The basket table dialog and switching tables.
#include "basket/basket_tables.h"

#include <cstdio>

#include "basket/adjust_templates.h"
#include "basket/basket.h"
#include "basket/basket_events.h"
#include "basket/sale.h"
#include "platform/base/cp1252.h"
#include "platform/base/number_text.h"
#include "platform/ui/ui.h"
#include "serverlink/record_text.h"
#include "serverlink/terminal.h"

namespace orvo {
namespace {

// Runs the table choice dialog and swaps the live basket with the record stored for another table.
// The dialog object starts with the current table, which it marks on its button, and holds the
// picked one when it ends with 1; ChooseBasketTable turns any other ending into 0. SwitchTable
// copies whole records between the Terminal's basket and its table store, then rebuilds the list
// from the record brought in. Tables count from 1 and array slots from 0.
class BasketTableProc final : public DialogProc {
 public:
  explicit BasketTableProc(int current) : chosen(current) {}
  void opened(Dialog& d) override {
    if (chosen < 1 || chosen > kBasketTables) return;
    d.setText(tablebox::kTableButtons[chosen - 1], ">" + std::to_string(chosen) + "<");
  }
  void command(Dialog& d, int id) override {
    for (int n = 1; n <= kBasketTables; ++n) {
      if (tablebox::kTableButtons[n - 1] != id) continue;
      chosen = n;
      d.end(1);
      return;
    }
    if (id == 2) d.end(0);
  }
  int chosen;
};

}  // namespace

int ChooseBasketTable(Ui& ui, int currentTable) {
  BasketTableProc proc(currentTable);
  if (ui.runModal(BasketTableTemplate(), proc) != 1) return 0;
  return proc.chosen;
}

std::string TableListText(const ParametersRecord& p, const TransactionRecord& b, int i) {
  const std::string description =
      Cp1252ToUtf8(ReadText(b.descriptions[i], TransactionRecord::kDescriptionSize));
  char head[32] = "";
  if (p.optionLong(kOptLinesItemNumber) != 0)
    std::snprintf(head, sizeof head, "%lld  ", static_cast<long long>(b.itemNumbers[i]));
  return std::string(head) + description + "  " + FormatMoney(b.lineTotal[i]);
}

void SwitchTable(Sale& s, int n) {
  Terminal& t = s.t;
  if (n < 1 || n > kBasketTables) {
    t.sys.ui->messageBox(Owner::kMainWindow, kBasketNotValid, kProblem);
    return;
  }
  if (n == t.currentTable) return;
  // Must come before EmptyBasket, which wipes the live record. Going from table 1 to 3 stores the
  // basket in slot 0 and loads slot 2.
  t.tables[static_cast<std::size_t>(t.currentTable - 1)] = t.basket;
  EmptyBasket(s);
  t.basket = t.tables[static_cast<std::size_t>(n - 1)];
  t.currentTable = n;
  const TransactionRecord& b = t.basket;
  // EmptyBasket returns early when the basket has no lines, so the list is cleared here in either
  // case to keep rows and record slots matched.
  s.view.clearLines();
  for (int i = 0; i < b.lineCount(); ++i) s.view.addLine(TableListText(t.live, b, i));
  if (b.lineCount() > 0) s.view.selectLine(b.lineCount() - 1);
  Refresh(s);
}

}  // namespace orvo
