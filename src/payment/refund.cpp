// The refund: its form, the credit refund's customer and operation 10.
#include "payment/refund.h"

#include "basket/basket.h"
#include "basket/basket_commands.h"
#include "basket/sale.h"
#include "lookup/find_customer.h"
#include "payment/account_templates.h"
#include "payment/commit_path.h"
#include "payment/finish_sale.h"
#include "payment/offline_commit.h"
#include "payment/payment_dialogs.h"
#include "payment/payments.h"
#include "platform/base/cp1252.h"
#include "platform/base/number_text.h"
#include "printing/print_job.h"
#include "serverlink/logon.h"
#include "serverlink/record_text.h"
#include "serverlink/terminal.h"
#include "tillaccounts/activity_log.h"
#include "tillaccounts/till_figures.h"
#include "tillaccounts/time_stamps.h"

namespace orvo {
namespace {

// The position is the form number kept in RefundChoices: cash 0, CH 1, EFT 2, credit 3. command()
// takes the loop index as the form, so the order must hold.
constexpr int kFormButtons[] = {refundform::kCash, refundform::kCheque, refundform::kEft,
                                refundform::kCredit};

class RefundFormProc final : public DialogProc {
 public:
  explicit RefundFormProc(Terminal& t) : t_(t) {}
  RefundChoices chosen;

  void opened(Dialog& d) override {
    namespace rf = refundform;
    TransactionRecord& b = t_.basket;
    const LocalTime now = Now(t_.sys);
    const std::string date = SaleDateText(now, *t_.sys.dates);
    // Goes into the Basket as soon as the form opens, even if it is then cancelled. RefundBasket
    // stamps date and time again after OK, as the form can stand open past midnight.
    WriteText(b.date, date);
    d.setText(rf::kTransaction, CFormat("%d", static_cast<int>(t_.live.nextTransactionNumber)));
    d.setText(rf::kDate, Cp1252ToUtf8(date));
    d.setText(rf::kCustomer,
              Cp1252ToUtf8(CFormat("%lld %s", static_cast<long long>(b.customerNumber),
                                   ReadText(b.customerName).c_str())));
    d.setText(rf::kItems, CFormat("%d", b.lineCount()));
    d.setText(rf::kNonTaxable, FormatMoney(b.totalNonTaxable));
    d.setText(rf::kTaxable, FormatMoney(b.totalTaxable));
    d.setText(rf::kSubtotal, FormatMoney(b.subtotal));
    d.setText(rf::kTax1, FormatMoney(b.totalTax1));
    d.setText(rf::kTax2, FormatMoney(b.totalTax2));
    d.setText(rf::kTotal, FormatMoney(b.grandTotal));
    d.setChecked(rf::kBackToStock, true);
    d.setChecked(rf::kCash, true);
    d.focus(rf::kBackToStock);
  }

  void command(Dialog& d, int id) override {
    // Cancel leaves `chosen` at its defaults, and RefundBasket returns before copying it, so the
    // last confirmed choices stay in p.refund.
    if (id == 2) {
      d.end(2);
      return;
    }
    if (id != 1) return;
    chosen.faulty = d.checked(refundform::kFaulty) ? 1 : 0;
    chosen.form = 0;
    for (int f = 0; f < 4; ++f)
      if (d.checked(kFormButtons[f])) chosen.form = f;
    chosen.print = d.checked(refundform::kPrintReceipt) ? 2 : 0;
    d.end(1);
  }

 private:
  Terminal& t_;
};

// An empty std::function throws when called, so a window without the callback is skipped.
void Focus(const SaleWindow& w) {
  if (w.focusEntry) w.focusEntry();
}

}  // namespace

void RefundBasket(PaymentDialogs& p, const SaleWindow& w, const Prompts& prompts) {
  Terminal& t = p.sale.t;
  // With a payment dialog open, leave before p.window is replaced and without moving the focus.
  if (t.paymentDialogFlag != 0) return;
  p.window = w;
  if (t.basket.lineCount() == 0) {
    t.sys.ui->messageBox(Owner::kMainWindow, kNoItems, kProblem);
    return Focus(w);
  }
  RefundFormProc proc(t);
  if (t.sys.ui->runModal(RefundTemplate(), proc, Owner::kMainWindow) != 1) return Focus(w);
  p.refund = proc.chosen;
  const RefundChoices& how = p.refund;

  TransactionRecord& b = t.basket;
  if (how.form == 3) {
    // Number 0 means no customer was picked. The Basket's customer is replaced only after the OK
    // below, so backing out keeps the one it had.
    const CustomerRecord& c = FindCustomer(t, prompts);
    if (c.number == 0) return Focus(w);
    const std::string caption = Cp1252ToUtf8(
        CFormat("%lld Name: %s", static_cast<long long>(c.number), ReadText(c.name).c_str()));
    if (t.sys.ui->messageBox(Owner::kMainWindow, kCreditThisCustomer, caption,
                             Buttons::kOkCancel) != kAnswerOk)
      return Focus(w);
    b.customerNumber = c.number;
    WriteText(b.customerName, ReadText(c.name));
  }

  const LocalTime now = Now(t.sys);
  b.number = t.live.nextTransactionNumber;  // sign-extended
  b.clerk = static_cast<std::int32_t>(t.live.operatorNumber);
  WriteText(b.time, SaleTimeText(now));
  WriteText(b.date, SaleDateText(now, *t.sys.dates));
  WriteText(b.paymentType, "Refund");
  b.refundForm = how.form;
  b.refundFaulty = how.faulty;
  ClearPaymentAmounts(t);  // a refund carries no sale payment

  // The Basket's fields are filled in before this call because it is what gets committed. An
  // answer of 0 skips the clean-up below, so the lines and the next number are not reset here.
  const std::int32_t r = SendBasket(p.sale, CommitKind::kRefund);
  if (r == 0) return Focus(w);  // refused (discarded) or not reached (kept for another try)
  if (r == kSoldOffline) {
    t.sys.ui->messageBox(Owner::kMainWindow,
                         t.offlineSale +
                             " kept at the till: it goes to the server when it "
                             "answers again.",
                         kTransactionSuccessful);
  } else {
    // The answer is the stored number plus 21: r = 38 shows "17 committed", and the next number
    // below becomes 38 - 20 = 18.
    t.sys.ui->messageBox(Owner::kMainWindow, CFormat("%d committed", static_cast<int>(r - 21)),
                         kTransactionSuccessful);
  }
  // Counted and logged by the commit (a log that cannot be opened has been reported, "Fatal
  // error"); the refund goes on to its end (receipt, empty Basket, next number) so it can
  // never be refunded a second time.
  if (how.print == 2) (void)PrintRefundReceipt(t);

  // PrintRefundReceipt is given nothing but the Terminal, so the Basket and offlineSale are
  // cleared only once it has returned.
  p.sale.view.clearLines();
  // A refund kept offline took no server number, so the next one stays; its -1 put through this
  // sum would give -21.
  if (r != kSoldOffline) t.live.nextTransactionNumber = r - 20;
  t.offlineSale.clear();
  t.basket = TransactionRecord{};
  // Comes after the reset, so that the window is redrawn from the empty Basket.
  Refresh(p.sale);
  Focus(w);
}

}  // namespace orvo
