// The four ways of paying for the Basket from the main window: cash through the cash box,
// split between cash and CH or EFT, CH and EFT for the whole amount. Each ends in finish
// sale. The dialogs are modeless: the call returns with the dialog open.
#pragma once

#include <functional>

namespace orvo {

struct Terminal;
struct PaymentDialogs;  // payment/payment_dialogs.h

inline constexpr const char* kPleaseSelectItems = "Please select items";
inline constexpr const char* kLessThanTotal = "Less than total";
inline constexpr const char* kCashExceedsTotal = "Cash exceeds total";

// What a payment does with the main window.
struct SaleWindow {
  std::function<void()> focusEntry;  // the entry box
};

void PayCash(PaymentDialogs& p, const SaleWindow& w);
void PaySplit(PaymentDialogs& p, const SaleWindow& w);
void PayCheque(PaymentDialogs& p, const SaleWindow& w);
void PayEft(PaymentDialogs& p, const SaleWindow& w);

// Forgets every payment amount: the Basket's cash, EFT and CH amounts, the amount tendered,
// the change and the split's two parts. Run when a payment begins and when one is cancelled,
// so a cancelled split never rides along with a later payment.
void ClearPaymentAmounts(Terminal& t);

}  // namespace orvo
