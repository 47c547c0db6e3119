// Refunds: the Refund form 807 (back to stock or faulty, how the money is repaid, whether a
// refund receipt prints), the credit refund's customer, operation 10 on the shared commit
// path, the till counters, the Refund entry of the Activity log, the refund receipt, and the
// next sale. The lines and totals go as rung up, not negated.
#pragma once

#include <cstdint>

namespace orvo {

struct PaymentDialogs;
struct Prompts;
struct SaleWindow;

inline constexpr const char* kCreditThisCustomer = "Credit this customer?";
inline constexpr const char* kTransactionSuccessful = "Transaction successful";

// What the last Refund form closed with OK chose; kept until the next one.
struct RefundChoices {
  std::int32_t form = 0;    // 0 cash, 1 CH, 2 EFT, 3 credit
  std::int32_t faulty = 0;  // 1: items faulty, not back to stock
  std::int32_t print = 0;   // 2: print the refund receipt
};

// The Refund button. (The command table keeps it to operators 1 and 2 when the refund setting
// is 2, and away while a payment dialog is open.)
void RefundBasket(PaymentDialogs& p, const SaleWindow& w, const Prompts& prompts);

}  // namespace orvo
