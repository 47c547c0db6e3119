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
bool MayPay(Terminal& t, const SaleWindow& w) {
  if (t.paymentDialogFlag != 0) return false;
  PaymentDialogsOf(t).window = w;
  if (t.basket.lineCount() == 0) {
    t.sys.ui->messageBox(Owner::kMainWindow, kPleaseSelectItems, kProblem);
    if (w.focusEntry) w.focusEntry();
    return false;
  }
  ClearPaymentAmounts(t);
  return true;
}

void Track(Terminal& t, Modeless* handle, DialogProc* proc) {
  if (handle != nullptr && handle->open()) {
    t.modeless = handle;
    t.modelessProc = proc;
  }
}

// The whole amount by CH or EFT.
void PayWhole(Terminal& t, const SaleWindow& w, float TransactionRecord::*member,
              const char* type) {
  if (!MayPay(t, w)) return;
  const double total = t.basket.grandTotal;
  t.change = 0;
  t.tendered = total;
  t.basket.*member = t.basket.grandTotal;
  FinishSale(t, type);
}

}  // namespace

PaymentDialogs& PaymentDialogsOf(Terminal& t) {
  if (!t.paymentDialogs) t.paymentDialogs = std::make_shared<PaymentDialogs>(t);
  return *t.paymentDialogs;
}

void ClearPaymentAmounts(Terminal& t) {
  t.basket.paidCash = 0;
  t.basket.paidEft = 0;
  t.basket.paidCheque = 0;
  t.tendered = 0;
  t.change = 0;
  t.splitCash = 0;
  t.splitOther = 0;
}

void PlaceOverMainWindowBottom(const Ui& ui, Dialog& d) {
  const Ui::Rect m = ui.mainWindowRect();
  if (m.w <= 0 || m.h <= 0) return;
  d.move(m.x + (m.w - d.width()) / 2, m.y + m.h - 10 - d.height());
}

void CancelPayment(Terminal& t) {
  t.paymentDialogFlag = 0;
  t.modeless = nullptr;
  t.modelessProc = nullptr;
  ClearPaymentAmounts(t);
  const SaleWindow& w = PaymentDialogsOf(t).window;
  if (w.focusEntry) w.focusEntry();
}

void OpenCashBox(Terminal& t, double due, bool forSplit) {
  PaymentDialogs& p = PaymentDialogsOf(t);
  p.cashBox.start(due, forSplit);
  const bool large = !forSplit;
  if (large) p.largeFont = true;
  t.paymentDialogFlag = 2;
  p.cashBoxHandle = t.sys.ui->openModeless(CashBoxTemplate(large), p.cashBox);
  Track(t, p.cashBoxHandle.get(), &p.cashBox);
}

void PayCash(Terminal& t, const SaleWindow& w) {
  if (!MayPay(t, w)) return;
  PoleShowTotal(t, t.basket.grandTotal);
  OpenCashBox(t, t.basket.grandTotal, false);
}

void PaySplit(Terminal& t, const SaleWindow& w) {
  if (!MayPay(t, w)) return;
  PaymentDialogs& p = PaymentDialogsOf(t);
  p.split.start();
  t.paymentDialogFlag = 2;
  p.splitHandle = t.sys.ui->openModeless(SplitTemplate(), p.split);
  Track(t, p.splitHandle.get(), &p.split);
}

void PayCheque(Terminal& t, const SaleWindow& w) {
  PayWhole(t, w, &TransactionRecord::paidCheque, "CH");
}

void PayEft(Terminal& t, const SaleWindow& w) {
  PayWhole(t, w, &TransactionRecord::paidEft, "EFT");
}

}  // namespace orvo
