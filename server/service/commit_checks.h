// What a till can send in a sale or refund record, checked before anything is stored.
#pragma once

#include "serverlink/transaction_record.h"

namespace orvo {

// False for a record no till produces: a line count outside 1..400, a clerk outside the
// operators 1..99, a negative grand total (refunds carry positive totals too), a float
// member that is NaN or infinite, or any non-zero byte in a line slot at or above the count
// (the till keeps those slots zero).
bool PlausibleTransaction(const TransactionRecord& rec);

}  // namespace orvo
