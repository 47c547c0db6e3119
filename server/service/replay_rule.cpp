// The replay rule and what a retry that paid differently changes.
#include "service/replay_rule.h"

#include <cstdio>

namespace orvo {

RetryVerdict JudgeRetry(const TillNewest& newest, bool refund, std::int64_t proposedNumber,
                        const std::string& fingerprint, std::int64_t nowMs,
                        std::int64_t replayWindowMs) {
  if (newest.refund != refund || newest.proposedNumber != proposedNumber ||
      newest.fingerprint != fingerprint || newest.storedMs <= 0)
    return RetryVerdict::kNew;
  const std::int64_t age = nowMs - newest.storedMs;
  if (age >= replayWindowMs) return RetryVerdict::kTooOld;
  // A clock set back by less than the replay time still counts the retry as recent; set back
  // further, nothing tells how long ago the sale was: it is stored rather than swallowed.
  if (age <= -replayWindowMs) return RetryVerdict::kClockBack;
  return RetryVerdict::kReplay;
}

double BalanceShift(bool refund, const PaymentFields& first, const PaymentFields& retry,
                    double grandTotal) {
  if (refund) {
    const bool was = first.repaymentForm == 3, is = retry.repaymentForm == 3;
    return (was ? grandTotal : 0.0) - (is ? grandTotal : 0.0);
  }
  const bool was = first.type == "Credit", is = retry.type == "Credit";
  return (is ? grandTotal : 0.0) - (was ? grandTotal : 0.0);
}

std::string DescribePayment(bool refund, const PaymentFields& p) {
  char buf[160];
  if (refund) {
    std::snprintf(buf, sizeof buf, "%s form %d", p.type.c_str(), p.repaymentForm);
  } else {
    std::snprintf(buf, sizeof buf, "%s (cash %.2f, EFT %.2f, other %.2f, CH %.2f)",
                  p.type.c_str(), p.cash, p.eft, p.eftOther, p.cheque);
  }
  return buf;
}

}  // namespace orvo
