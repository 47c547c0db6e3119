// The account rule.
#include "shop/account_effect.h"

namespace orvo {

bool MovesAccount(bool refund, std::string_view paymentType, std::int32_t repaymentForm) {
  return refund ? repaymentForm == kRepaidToAccount : paymentType == kPaymentOnAccount;
}

double AccountEffect(bool refund, std::string_view paymentType, std::int32_t repaymentForm,
                     double grandTotal) {
  if (!MovesAccount(refund, paymentType, repaymentForm)) return 0.0;
  // A total of 25.00 gives +25.00 for a "Credit" sale and -25.00 for a refund with form 3; a sale
  // paid any other way gives 0.
  return refund ? -grandTotal : grandTotal;
}

}  // namespace orvo
