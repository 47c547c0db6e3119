// Which sales and refunds move a customer's account balance, and by how much: the one rule
// the commit, the replay of a retry and the back office's balance history share.
#pragma once

#include <cstdint>
#include <string_view>

namespace orvo {

// The payment type of a sale put on the customer's account.
inline constexpr std::string_view kPaymentOnAccount = "Credit";
// The repayment form of a refund paid back to the customer's account.
inline constexpr std::int32_t kRepaidToAccount = 3;

// A sale paid `paymentType`, or a refund repaid by `repaymentForm`, moves the balance.
bool MovesAccount(bool refund, std::string_view paymentType, std::int32_t repaymentForm);

// What it adds to the balance: the total for a sale on account, minus the total for a
// refund to the account, nothing otherwise.
double AccountEffect(bool refund, std::string_view paymentType, std::int32_t repaymentForm,
                     double grandTotal);

}  // namespace orvo
