// The cash box: the amount tendered in cents entry, the change as it is typed, the exact
// amount and the note buttons.
#include "basket/basket.h"
#include "basket/cents_entry.h"
#include "basket/money.h"
#include "payment/finish_sale.h"
#include "payment/payment_dialogs.h"
#include "payment/payment_templates.h"
#include "serverlink/terminal.h"

namespace orvo {
namespace {

constexpr Rgb kShortColour{200, 40, 40};
constexpr Rgb kChangeColour{240, 240, 200};

struct Note {
  int id;
  double value;
};
constexpr Note kNotes[] = {
    {cashbox::kNote5, 5.0}, {cashbox::kNote10, 10.0}, {cashbox::kNote20, 20.0}};

}  // namespace

void CashBoxProc::opened(Dialog& d) {
  PlaceOverMainWindowBottom(*t_.sys.ui, d);
  d.setText(cashbox::kTendered, "");
  d.setText(cashbox::kChange, "");
  d.setText(cashbox::kDue, FormatMoney(due_));
  showChange(d);
  d.focus(cashbox::kTendered);
}

void CashBoxProc::showChange(Dialog& d) {
  const double tendered = CentsEntryValue(d.text(cashbox::kTendered));
  if (Cents(due_) > Cents(tendered)) {
    d.setText(cashbox::kChange, "");
    d.setBackground(cashbox::kChange, kShortColour);
    return;
  }
  const bool exact = Cents(due_) == Cents(tendered);
  d.setText(cashbox::kChange, exact ? "0.00" : FormatMoney(tendered - RoundMoney(due_)));
  d.setBackground(cashbox::kChange, kChangeColour);
}

void CashBoxProc::changed(Dialog& d, int id) {
  if (id == cashbox::kTendered) showChange(d);
}

void CashBoxProc::lessThanTotal(Dialog& d) {
  t_.sys.ui->messageBox(Owner::kDialog, kLessThanTotal, kProblem);
  d.focus(cashbox::kTendered);
}

void CashBoxProc::command(Dialog& d, int id) {
  switch (id) {
    case 1: {
      const std::string text = d.text(cashbox::kTendered);
      const double tendered = CentsEntryValue(text);
      if (text.empty() || RoundMoney(due_) > tendered) return lessThanTotal(d);
      showChange(d);  // the field may have been filled without a change notice
      const double change = AmountValue(d.text(cashbox::kChange));
      return pay(d, RoundMoney(due_) + change, change);
    }
    case 2:
      d.end(2);  // closed() cancels
      return;
    case cashbox::kExact:
      return pay(d, RoundMoney(due_), 0);
    default:
      break;
  }
  for (const Note& n : kNotes) {
    if (n.id != id) continue;
    if (due_ > n.value) return lessThanTotal(d);
    return pay(d, n.value, RoundMoney(n.value - RoundMoney(due_)));
  }
}

void CashBoxProc::pay(Dialog& d, double tendered, double change) {
  t_.tendered = tendered;
  t_.change = change;
  finishing_ = true;
  d.end(1);
  // The dialog is gone; what was due is what the sale records as paid in cash.
  if (forSplit_) {
    FinishSale(p_, "Split");
  } else {
    t_.basket.paidCash = t_.basket.grandTotal;
    FinishSale(p_, "Cash");
  }
}

void CashBoxProc::closed(Dialog&) {
  if (finishing_) return;  // finish sale clears the flag and the handle
  CancelPayment(p_);
}

}  // namespace orvo
