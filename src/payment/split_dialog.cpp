// The split dialog: the cash part in cents entry, the rest by CH or EFT, then the cash box
// for the cash part.
#include "basket/basket.h"
#include "basket/cents_entry.h"
#include "basket/money.h"
#include "payment/payment_dialogs.h"
#include "payment/payment_templates.h"
#include "serverlink/terminal.h"

namespace orvo {
namespace {

// The cash typed so far; a negative amount counts as none.
double CashPart(const Dialog& d) {
  const double cash = CentsEntryValue(d.text(split::kCash));
  return cash > 0 ? cash : 0;
}

}  // namespace

void SplitProc::opened(Dialog& d) {
  PlaceOverMainWindowBottom(*t_.sys.ui, d);
  d.setText(split::kTotal, FormatMoney(t_.basket.grandTotal));
  d.setText(split::kCash, "");
  d.setText(split::kOther, "");
  d.setChecked(split::kCheque, true);
  d.setChecked(split::kEft, false);
  d.focus(split::kCash);
}

void SplitProc::changed(Dialog& d, int id) {
  if (id != split::kCash) return;
  const double total = t_.basket.grandTotal;
  const double cash = CashPart(d);
  d.setText(split::kOther, cash < total ? FormatMoney(total - cash) : "");
}

void SplitProc::command(Dialog& d, int id) {
  if (id == 2) {
    d.end(2);  // closed() cancels
    return;
  }
  if (id != 1) return;
  TransactionRecord& b = t_.basket;
  const double total = b.grandTotal;
  const double cash = CashPart(d);
  if (cash > RoundMoney(total)) {
    t_.sys.ui->messageBox(Owner::kDialog, kCashExceedsTotal, kProblem);
    d.setText(split::kCash, "");
    d.setText(split::kOther, "");
    d.focus(split::kCash);
    return;
  }
  const bool cheque = d.checked(split::kCheque);
  const bool eft = d.checked(split::kEft);
  b.paidCash = static_cast<float>(cash);
  if (cheque) b.paidCheque = static_cast<float>(total - cash);
  if (eft) b.paidEft = static_cast<float>(total - cash);
  t_.splitCash = cash;
  t_.splitOther = total - cash;
  toCashBox_ = true;
  d.end(1);
  OpenCashBox(p_, cash, true);
}

void SplitProc::closed(Dialog&) {
  if (toCashBox_) return;  // the cash box takes the flag and the handle over
  CancelPayment(p_);
}

}  // namespace orvo
