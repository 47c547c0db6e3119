// The account rule the commit, the replay of a retry and the back office share: which
// payments move a balance, by how much, and the shift when a retry paid differently.
#include "shop/account_effect.h"

#include <gtest/gtest.h>

#include "doubles/comma_locale.h"
#include "service/replay_rule.h"

namespace orvo::testing {
namespace {

// Checks the account rule with small tables: the effect of one payment, the shift between two
// payments of the same amount, and the text that describes a payment. In these rows a sale goes by
// its type and a refund by its repayment form, so the value that must not matter is varied too.
TEST(AccountEffect, OnlySalesOnAccountAndRefundsToTheAccountMoveTheBalance) {
  struct Case {
    bool refund;
    const char* type;
    std::int32_t form;
    double effect;
  };
  for (const Case& k :
       {Case{false, "Credit", 0, 12.5}, Case{false, "Credit", 3, 12.5}, Case{false, "Cash", 3, 0},
        Case{false, "EFT", 0, 0}, Case{false, "credit", 0, 0}, Case{true, "Refund", 3, -12.5},
        Case{true, "Refund", 0, 0}, Case{true, "Refund", 2, 0}, Case{true, "Credit", 1, 0}}) {
    EXPECT_EQ(AccountEffect(k.refund, k.type, k.form, 12.5), k.effect)
        << k.refund << " " << k.type << " " << k.form;
    EXPECT_EQ(MovesAccount(k.refund, k.type, k.form), k.effect != 0) << k.type << " " << k.form;
  }
}

TEST(AccountEffect, ARetryPaidDifferentlyShiftsTheBalanceByTheDifference) {
  auto paid = [](const char* type, std::int32_t form) {
    PaymentFields p;
    p.type = type;
    p.repaymentForm = form;
    return p;
  };
  EXPECT_EQ(BalanceShift(false, paid("Cash", 0), paid("Credit", 0), 10), 10);
  // New effect minus old: Credit had counted 10 and EFT counts 0, so 0 - 10 = -10.
  EXPECT_EQ(BalanceShift(false, paid("Credit", 0), paid("EFT", 0), 10), -10);
  EXPECT_EQ(BalanceShift(false, paid("Credit", 0), paid("Credit", 0), 10), 0);
  EXPECT_EQ(BalanceShift(true, paid("Refund", 0), paid("Refund", 3), 10), -10);
  // The refund with form 3 had counted -10 and form 1 counts 0, so 0 - (-10) = 10.
  EXPECT_EQ(BalanceShift(true, paid("Refund", 3), paid("Refund", 1), 10), 10);
}

TEST(AccountEffect, ThePaymentInTheLogIgnoresTheProcessLocale) {
  CommaLocale comma;
  ASSERT_EQ(comma.failure(), "");
  PaymentFields p;
  p.type = "EFT";
  p.eft = 3.5;
  // The double nearest to 2.675 lies just below it, so two decimals give 2.67, not 2.68.
  p.eftOther = 2.675;
  EXPECT_EQ(DescribePayment(false, p), "EFT (cash 0.00, EFT 3.50, other 2.67, CH 0.00)");
}

}  // namespace
}  // namespace orvo::testing
