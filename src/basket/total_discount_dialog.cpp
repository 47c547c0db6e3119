// "Discount total": a discount typed or chosen as a percentage, taken off the grand total
// ("Discountwo") or off the total before tax ("Discoun2").
#include <optional>
#include <string>

#include "basket/adjust_dialogs.h"
#include "basket/adjust_templates.h"
#include "basket/basket.h"
#include "basket/cents_entry.h"
#include "basket/sale.h"
#include "basket/whole_discount.h"
#include "platform/base/number_text.h"
#include "platform/ui/dialog_position.h"
#include "serverlink/terminal.h"

namespace orvo {

TotalDiscountProc::TotalDiscountProc(Sale& sale, AdjustDialogs& owner)
    : sale_(sale), t_(sale.t), owner_(owner) {}

void TotalDiscountProc::opened(Dialog& d) {
  PlaceOverMainWindowBottom(*t_.sys.ui, d);
  d.setTitle("Discount total");
  const TransactionRecord& b = t_.basket;
  // The discount and the base are remembered as they stood at opening. The amended total and a
  // discount on the grand total are worked from these two.
  d0_ = b.totalDiscount;
  base0_ = beforeTax_ ? b.subtotal : b.grandTotal;
  d.setText(wholedisc::kNonTaxable, FormatMoney(b.totalNonTaxable));
  d.setText(wholedisc::kTaxable, FormatMoney(b.totalTaxable));
  d.setText(wholedisc::kTax1, FormatMoney(b.totalTax1));
  d.setText(wholedisc::kTax2, FormatMoney(b.totalTax2));
  d.setText(wholedisc::kGrandTotal, FormatMoney(b.grandTotal));
  d.setText(wholedisc::kAmended, FormatMoney(base0_));
  d.setText(wholedisc::kAmount, "");
  d.clearItems(wholedisc::kPercent);
  for (const std::string& p : PercentList(beforeTax_ ? kPercentsBeforeTax : kPercentsOnTotal))
    d.addItem(wholedisc::kPercent, p);
  d.select(wholedisc::kPercent, 0);
  d.focus(wholedisc::kAmount);
}

void TotalDiscountProc::showAmended(Dialog& d) {
  const TransactionRecord& b = t_.basket;
  const std::optional<double> a = TypedCents(d.text(wholedisc::kAmount));
  const double limit = beforeTax_ ? b.subtotal : b.grandTotal;
  if (!a || !(*a > 0) || !(*a < limit)) {
    d.setText(wholedisc::kAmended, "");
    return;
  }
  // On the grand total the new discount replaces the earlier one, which is therefore added back
  // first: opened at 90.00 with 10.00 already off, typing 15.00 shows 85.00. Before tax the typed
  // amount comes off in addition.
  d.setText(wholedisc::kAmended, FormatMoney(beforeTax_ ? base0_ - *a : base0_ + d0_ - *a));
}

void TotalDiscountProc::changed(Dialog& d, int id) {
  if (id == wholedisc::kPercent) {
    const int b = d.selection(wholedisc::kPercent);
    if (b < 0) return;
    const TransactionRecord& r = t_.basket;
    const double base =
        beforeTax_ ? double(r.totalNonTaxable) + r.totalTaxable : double(r.grandTotal);
    // The list index counts half percents. Index 20 is 10 %, which on 45.10 writes "451", whole
    // cents as TypedCents reads them.
    d.setText(wholedisc::kAmount, std::to_string(PercentCents(base, b)));
  } else if (id != wholedisc::kAmount) {
    return;
  }
  showAmended(d);
}

void TotalDiscountProc::refuse(Dialog& d) {
  t_.sys.ui->messageBox(Owner::kDialog, kInvalidDiscount, kProblem);
  d.focus(wholedisc::kAmount);
}

void TotalDiscountProc::command(Dialog& d, int id) {
  if (id == 2) {
    d.end(2);
    return;
  }
  if (id != 1) return;
  TransactionRecord& b = t_.basket;
  const std::string text = d.text(wholedisc::kAmount);
  // An empty field counts as 0 and is accepted. On the grand total this takes back the earlier
  // discount; before tax it adds nothing to it.
  const std::optional<double> typed = text.empty() ? std::optional<double>(0) : TypedCents(text);
  if (!typed || *typed < 0) return refuse(d);
  // Compared in whole cents: the float totals sit a little off their two decimals.
  const double a = RoundMoney(*typed);
  // Both branches test the limit before they touch the basket, and a discount equal to the whole
  // total passes. With 10.00 already given, typing 5.00 records 15.00 before tax but 5.00 on the
  // grand total.
  if (beforeTax_) {
    if (RoundMoney(double(b.totalNonTaxable) + b.totalTaxable) < a) return refuse(d);
    DiscountBeforeTax(b, t_.live, a);
  } else {
    if (a > RoundMoney(b.grandTotal)) return refuse(d);
    DiscountOnTotal(b, base0_, d0_, a);
  }
  // Reached only once the totals have changed; a refused amount returns earlier and leaves the
  // dialog open.
  Refresh(sale_);
  d.end(1);
}

void TotalDiscountProc::closed(Dialog&) { owner_.release(); }

}  // namespace orvo
