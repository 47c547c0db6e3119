// The replay rule: a commit is a retry of one of the till's attempts, answered with the number
// that attempt got, only when it repeats a sale or refund stored for the same till (same kind,
// proposed number, customer, lines, totals and note: the attempt's key) and that was stored
// less than the replay time ago. Everything else is a new sale.
#pragma once

#include <cstdint>
#include <string>

#include "shop/transaction_store.h"

namespace orvo {

enum class RetryVerdict {
  kNew,        // repeats no stored attempt of the till: a new sale
  kReplay,     // a retry of the newest: answered with its number
  kTooOld,     // a repeat, but the first attempt is older than the replay time: a new sale
  kClockBack,  // a repeat stored further ahead of the clock than the replay time: a new sale
};

RetryVerdict JudgeRetry(const TillNewest& newest, bool refund, std::int64_t proposedNumber,
                        const std::string& fingerprint, std::int64_t nowMs,
                        std::int64_t replayWindowMs);

// What a change of payment by the retry does to the customer's balance (AccountEffect of the
// retry less that of the first attempt).
double BalanceShift(bool refund, const PaymentFields& first, const PaymentFields& retry,
                    double grandTotal);

// "Cash (cash 5.00)", "EFT (EFT 3.00, other 2.00)", "Refund form 3": for the log.
std::string DescribePayment(bool refund, const PaymentFields& p);

}  // namespace orvo
