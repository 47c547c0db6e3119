// The payment commands of the main window: cash, split, CH, EFT, customer credit and refund.
#include "payment/account_sale.h"
#include "payment/payments.h"
#include "payment/refund.h"
#include "serverlink/terminal.h"
#include "shell/command_actions.h"
#include "shell/main_window_view.h"
#include "shell/shell.h"

namespace orvo::act {
namespace {

SaleWindow WindowOf(Shell& s) {
  return SaleWindow{[&view = s.view] { view.focusEntry(); }};
}

}  // namespace

void PayCash(Shell& s, int) { PayCash(s.payments, WindowOf(s)); }
void PaySplit(Shell& s, int) { PaySplit(s.payments, WindowOf(s)); }
void PayCheque(Shell& s, int) { PayCheque(s.payments, WindowOf(s)); }
void PayEft(Shell& s, int) { PayEft(s.payments, WindowOf(s)); }
void PayOnAccountCommand(Shell& s, int) {
  PayOnAccount(s.payments, WindowOf(s), ShellPrompts(*s.t.sys.ui));
}
void RefundCommand(Shell& s, int) {
  RefundBasket(s.payments, WindowOf(s), ShellPrompts(*s.t.sys.ui));
}

}  // namespace orvo::act
