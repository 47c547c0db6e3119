// The derived till figures.
#include "tillaccounts/till_figures.h"

#include "platform/base/number_text.h"

namespace orvo {

// Derives the till figures from the counters and keeps the signs consistent. CountRefund
// subtracts, so refund counters run negative and are added here, while petty cash is held positive
// and is subtracted. With a float of 100, cash sales of 50, a refund of 20 and petty cash of 5,
// total cash is 100 + 50 - 20 - 5 = 125.
TillFigures FiguresOf(const TillCounters& c, double initialTill) {
  using C = TillCounters;
  TillFigures f;
  f.initialTill = initialTill;
  f.cash = c[C::kCashSales] + c[C::kAccount1];
  f.cashRefunds = c[C::kCashRefunds];
  f.pettyCash = c[C::kPettyCash];
  f.totalCash =
      initialTill + c[C::kCashSales] + c[C::kAccount1] + c[C::kCashRefunds] - c[C::kPettyCash];
  f.cheque = c[C::kChequeSales] + c[C::kAccount2];
  f.chequeRefunds = c[C::kChequeRefunds];
  f.eft = c[C::kEftSales] + c[C::kAccount3];
  f.eftRefunds = c[C::kEftRefunds];
  // Needs the fields above already set; the float and petty cash come in through totalCash.
  f.tillTotal = f.totalCash + f.cheque + f.chequeRefunds + f.eft + f.eftRefunds;
  return f;
}

double PettyCashShown(const TillFigures& f, PettyCashSign sign) {
  return sign == PettyCashSign::kNegated ? -f.pettyCash : f.pettyCash;
}

std::string FigureText(double x) {
  const std::string text = FormatMoney(x + 0.0);  // -0.0 + 0.0 is 0.0
  // -0.004, for one, formats as "-0.00".
  return text == "-0.00" ? "0.00" : text;         // and so is what rounds to it
}

void CountRefund(TillCounters& c, RefundForm form, double grandTotal) {
  switch (form) {
    case RefundForm::kCash:
      c[TillCounters::kCashRefunds] -= grandTotal;
      break;
    case RefundForm::kCheque:
      c[TillCounters::kChequeRefunds] -= grandTotal;
      break;
    case RefundForm::kEft:
      c[TillCounters::kEftRefunds] -= grandTotal;
      break;
    case RefundForm::kCredit:
      break;
  }
}

}  // namespace orvo
