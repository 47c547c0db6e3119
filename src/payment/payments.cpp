// Starting a payment: the checks every payment makes, the modeless dialogs' handles and
// position, CH and EFT without a dialog.
#include "payment/payments.h"

#include "basket/basket.h"
#include "payment/finish_sale.h"
#include "payment/payment_dialogs.h"
#include "payment/payment_templates.h"
#include "peripherals/pole_display.h"
#include "serverlink/terminal.h"

namespace orvo {
namespace {

// The checks before any payment; false when it must not start.
bool MayPay(PaymentDialogs& p, const SaleWindow& w) {
  // A payment already open stops here without a message, before p.window is touched, so the
  // running dialog keeps the window it will hand the focus back to.
  Terminal& t = p.sale.t;
  if (t.paymentDialogFlag != 0) return false;
  p.window = w;
  if (t.basket.lineCount() == 0) {
    t.sys.ui->messageBox(Owner::kMainWindow, kPleaseSelectItems, kProblem);
    if (w.focusEntry) w.focusEntry();
    return false;
  }
  // Only after both checks: a refused start leaves the amounts as they were.
  ClearPaymentAmounts(t);
  return true;
}

// The whole amount by CH or EFT.
void PayWhole(PaymentDialogs& p, const SaleWindow& w, float TransactionRecord::*member,
              const char* type) {
  // MayPay has zeroed the cash, EFT and CH amounts, so the one written through `member` is the
  // only one set when FinishSale runs.
  if (!MayPay(p, w)) return;
  Terminal& t = p.sale.t;
  const double total = t.basket.grandTotal;
  t.change = 0;
  t.tendered = total;
  t.basket.*member = t.basket.grandTotal;
  FinishSale(p, type);
}

}  // namespace

void ClearPaymentAmounts(Terminal& t) {
  t.basket.paidCash = 0;
  t.basket.paidEft = 0;
  t.basket.paidCheque = 0;
  t.tendered = 0;
  t.change = 0;
  t.splitCash = 0;
  t.splitOther = 0;
}

void CancelPayment(PaymentDialogs& p) {
  Terminal& t = p.sale.t;
  // The focus comes last, once the dialog is closed and the amounts are zero.
  t.closePaymentDialog();
  ClearPaymentAmounts(t);
  const SaleWindow& w = p.window;
  if (w.focusEntry) w.focusEntry();
}

// Shared by PayCash, with the whole total, and SplitProc::command, with the cash part. It does not
// go through MayPay, which would refuse while the split is open and would zero the split's
// amounts.
void OpenCashBox(PaymentDialogs& p, double due, bool forSplit) {
  Terminal& t = p.sale.t;
  // The box gets its amount before the dialog exists, so its handlers never run on the previous
  // payment's state.
  p.cashBox.start(due, forSplit);
  const bool large = !forSplit;
  if (large) p.largeFont = true;
  p.cashBoxHandle = t.sys.ui->openModeless(CashBoxTemplate(large), p.cashBox);
  t.openPaymentDialog(p.cashBoxHandle.get(), p.cashBox);
}

void PayCash(PaymentDialogs& p, const SaleWindow& w) {
  if (!MayPay(p, w)) return;
  Terminal& t = p.sale.t;
  PoleShowTotal(t, t.basket.grandTotal);
  OpenCashBox(p, t.basket.grandTotal, false);
}

void PaySplit(PaymentDialogs& p, const SaleWindow& w) {
  if (!MayPay(p, w)) return;
  Terminal& t = p.sale.t;
  // Reset before the dialog opens, as with the cash box.
  p.split.start();
  p.splitHandle = t.sys.ui->openModeless(SplitTemplate(), p.split);
  t.openPaymentDialog(p.splitHandle.get(), p.split);
}

void PayCheque(PaymentDialogs& p, const SaleWindow& w) {
  PayWhole(p, w, &TransactionRecord::paidCheque, "CH");
}

void PayEft(PaymentDialogs& p, const SaleWindow& w) {
  PayWhole(p, w, &TransactionRecord::paidEft, "EFT");
}

}  // namespace orvo
