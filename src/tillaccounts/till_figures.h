// The figures of the till worked out from the ten counters and the initial till, as the
// totals dialogs, the printed summary and closeout pages and the closeout's log entry show
// them; and the counter changes of a refund and of a petty-cash payment.
#pragma once

#include <string>

#include "tillaccounts/till_counters.h"

namespace orvo {

enum class RefundForm : int { kCash = 0, kCheque = 1, kEft = 2, kCredit = 3 };

// Petty cash is held positive here; the reconciliation, the closeout dialog and the printed
// closeout page show it negated (see PettyCashShown).
struct TillFigures {
  double initialTill = 0, cash = 0, cashRefunds = 0, pettyCash = 0, totalCash = 0;
  double cheque = 0, chequeRefunds = 0, eft = 0, eftRefunds = 0, tillTotal = 0;
};

// Initial till is the float of the Parameters record (offset 3822); the account counters
// 6 to 8 are never raised by this till but count all the same.
TillFigures FiguresOf(const TillCounters& c, double initialTill);

// How the petty-cash figure is shown: positive on the terminal summary, negated elsewhere.
enum class PettyCashSign { kPositive, kNegated };
double PettyCashShown(const TillFigures& f, PettyCashSign sign);

// "%.2f" of a figure whatever the process locale; a negated zero shows as "0.00".
std::string FigureText(double x);

// A refund accepted by the server takes its grand total off the counter of its repayment
// form; a refund repaid as credit on a customer's account changes no counter.
void CountRefund(TillCounters& c, RefundForm form, double grandTotal);

}  // namespace orvo
