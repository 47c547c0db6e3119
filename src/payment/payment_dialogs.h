// The modeless payment dialogs of one till: the cash box and the split dialog with their
// procedures and handles, built once by the shell's start-up and kept for the whole run (a
// procedure must outlive its dialog and may not be destroyed from inside its own callbacks).
#pragma once

#include <memory>

#include "basket/sale.h"
#include "payment/payments.h"
#include "payment/refund.h"
#include "platform/ui/dialog_position.h"
#include "platform/ui/ui.h"

namespace orvo {

struct Terminal;
struct PaymentDialogs;

// The cash box "CashBox": the cash payment, or the cash part of a split.
class CashBoxProc final : public DialogProc {
 public:
  CashBoxProc(PaymentDialogs& p, Terminal& t) : p_(p), t_(t) {}
  // `forSplit`: the amount due is the split's cash part and the sale is a "Split".
  void start(double due, bool forSplit) {
    due_ = due;
    forSplit_ = forSplit;
    finishing_ = false;
  }

  void opened(Dialog& d) override;
  void command(Dialog& d, int id) override;
  void changed(Dialog& d, int id) override;
  void closed(Dialog& d) override;

 private:
  void showChange(Dialog& d);
  void pay(Dialog& d, double tendered, double change);
  void lessThanTotal(Dialog& d);

  PaymentDialogs& p_;
  Terminal& t_;
  double due_ = 0;
  bool forSplit_ = false;
  bool finishing_ = false;  // closed by a payment, not a cancel
};

// The split dialog "Split".
class SplitProc final : public DialogProc {
 public:
  SplitProc(PaymentDialogs& p, Terminal& t) : p_(p), t_(t) {}
  void start() { toCashBox_ = false; }

  void opened(Dialog& d) override;
  void command(Dialog& d, int id) override;
  void changed(Dialog& d, int id) override;
  void closed(Dialog& d) override;

 private:
  PaymentDialogs& p_;
  Terminal& t_;
  bool toCashBox_ = false;
};

struct PaymentDialogs {
  explicit PaymentDialogs(Sale& s) : sale(s), cashBox(*this, s.t), split(*this, s.t) {}
  PaymentDialogs(const PaymentDialogs&) = delete;
  PaymentDialogs& operator=(const PaymentDialogs&) = delete;
  Sale& sale;
  CashBoxProc cashBox;
  SplitProc split;
  std::unique_ptr<Modeless> cashBoxHandle, splitHandle;
  bool largeFont = false;  // made the first time the cash box opened
  SaleWindow window;
  RefundChoices refund;  // the last Refund form's choices
};

// Opens the cash box for `due` (the Basket's flag is set to 2).
void OpenCashBox(PaymentDialogs& p, double due, bool forSplit);

// The end of a dialog that did not pay: flag cleared, amounts forgotten, entry box focused.
void CancelPayment(PaymentDialogs& p);

}  // namespace orvo
