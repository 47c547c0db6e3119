// The payment commands of the main window: cash, split, CH and EFT.
#include "payment/payments.h"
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

}  // namespace orvo::act
