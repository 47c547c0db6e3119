// The replay rule and what a retry that paid differently changes.
#include "service/replay_rule.h"

#include <charconv>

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
  // Amounts through to_chars: the log reads the same whatever the process locale.
  auto amount = [](double v) {
    char buf[32];
    const auto end = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 2);
    return std::string(buf, end.ptr);
  };
  if (refund) return p.type + " form " + std::to_string(p.repaymentForm);
  return p.type + " (cash " + amount(p.cash) + ", EFT " + amount(p.eft) + ", other " +
         amount(p.eftOther) + ", CH " + amount(p.cheque) + ")";
}

}  // namespace orvo
