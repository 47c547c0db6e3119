// The modeless adjustment dialogs of one till: "Adjust item price" ("discount"), "Adjust by
// weight" ("Discoun4") and "Discount total" ("Discountwo" on the grand total, "Discoun2"
// before tax, by Parameters 40742). While one is open the payment-dialog flag is 2 and the
// main window's keypad types into its field 1101. The procedures and handles are kept for
// the whole run: a procedure must outlive its dialog.
#pragma once

#include <functional>
#include <memory>

#include "basket/line_adjust.h"
#include "platform/ui/ui.h"

namespace orvo {

struct Terminal;
struct Sale;
class AdjustDialogs;

// Re-reads the Basket's last line's item into the current Item record behind the
// please-wait box. A failed call has shown "Network error: (0x%x)\n"; an item the server no
// longer has shows "Invalid entry". The record is left as it was when the call fails.
bool RereadLastItem(Terminal& t);

// "Adjust item price" and "Adjust by weight".
class LineAdjustProc final : public DialogProc {
 public:
  LineAdjustProc(Sale& sale, AdjustDialogs& owner, bool byWeight);

  void opened(Dialog& d) override;
  void command(Dialog& d, int id) override;
  void changed(Dialog& d, int id) override;
  void closed(Dialog& d) override;

 private:
  void show(Dialog& d, const LineAmounts& a);
  void recompute(Dialog& d, double price);
  void priceTyped(Dialog& d);
  void apply(Dialog& d);
  int priceField() const;

  Sale& sale_;
  Terminal& t_;
  AdjustDialogs& owner_;
  bool byWeight_;
  bool itemRead_ = false;
  LineAmounts shown_;  // what the five amount fields hold
};

// "Discount total".
class TotalDiscountProc final : public DialogProc {
 public:
  TotalDiscountProc(Sale& sale, AdjustDialogs& owner);
  void start(bool beforeTax) { beforeTax_ = beforeTax; }

  void opened(Dialog& d) override;
  void command(Dialog& d, int id) override;
  void changed(Dialog& d, int id) override;
  void closed(Dialog& d) override;

 private:
  void showAmended(Dialog& d);
  void refuse(Dialog& d);

  Sale& sale_;
  Terminal& t_;
  AdjustDialogs& owner_;
  bool beforeTax_ = false;
  double d0_ = 0;     // total discount when the dialog opened
  double base0_ = 0;  // grand total (on the total) or subtotal (before tax) then
};

class AdjustDialogs {
 public:
  // `focusEntry` puts the focus into the main window's entry box.
  AdjustDialogs(Sale& sale, std::function<void()> focusEntry);
  ~AdjustDialogs();
  AdjustDialogs(const AdjustDialogs&) = delete;
  AdjustDialogs& operator=(const AdjustDialogs&) = delete;

  // The commands. Each gives the focus back to the entry box and does nothing else when the
  // basket is empty; the guard while a payment or adjustment dialog is open and the
  // permission rules are the command table's.
  void adjustPrice();
  void adjustByWeight();
  void addDiscount();

  // A dialog has gone: the flag is cleared and the entry box takes the focus.
  void release();

 private:
  bool mayOpen();
  void open(const DialogTemplate& tpl, DialogProc& proc, std::unique_ptr<Modeless>& handle);

  Terminal& t_;
  std::function<void()> focusEntry_;
  LineAdjustProc price_, weight_;
  TotalDiscountProc discount_;
  std::unique_ptr<Modeless> priceHandle_, weightHandle_, discountHandle_;
};

}  // namespace orvo
