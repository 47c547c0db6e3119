// The replay rule and what a retry that paid differently changes.
#include "service/replay_rule.h"

#include "platform/base/number_text.h"
#include "shop/account_effect.h"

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
  return AccountEffect(refund, retry.type, retry.repaymentForm, grandTotal) -
         AccountEffect(refund, first.type, first.repaymentForm, grandTotal);
}

std::string DescribePayment(bool refund, const PaymentFields& p) {
  if (refund) return p.type + " form " + std::to_string(p.repaymentForm);
  return p.type + " (cash " + FormatMoney(p.cash) + ", EFT " + FormatMoney(p.eft) + ", other " +
         FormatMoney(p.eftOther) + ", CH " + FormatMoney(p.cheque) + ")";
}

}  // namespace orvo
