// The sale on a customer's account ("Customer credit", F6): Find customer, the credit-limit
// warning, the "Customer transaction" dialog that chooses Credit, Cash, CH or EFT, the
// untaxed customer's totals, the working copy's updates, the commit and the Credit entry of
// the Activity log, then after sale and the next sale.
#pragma once

#include <cstdint>

namespace orvo {

struct Terminal;
struct TransactionRecord;
struct PaymentDialogs;
struct Prompts;
struct SaleWindow;

inline constexpr const char* kExceeded = "Exceeded";
inline constexpr const char* kCreditLimitCaption = "Credit limit";

void PayOnAccount(PaymentDialogs& p, const SaleWindow& w, const Prompts& prompts);

// Whether balance + total goes over the limit, compared in whole cents (the amounts hold two
// decimals; float sums may land a hair either side).
bool OverCreditLimit(double balance, double total, double limit);

// An untaxed customer's sale: the taxable amounts become non-taxable, the taxes go and the
// totals lose them. The subtotal stays; nothing is rounded.
void DropTaxes(TransactionRecord& b);

}  // namespace orvo
