// Sales a till made while the server was away, forwarded once the server answers again
// (operation 13). The checks a forward passes before anything is stored.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "serverlink/forwarded_sale.h"
#include "shop/shop_rows.h"

namespace orvo {

// A moment in seconds since 1970 UTC as "yyyy-mm-ddThh:mm:ssZ"; nothing outside years
// 1970-9999.
std::optional<std::string> UtcSecondsText(std::int64_t seconds);

// The refusal answer of a forward that can never be stored (a malformed head, a sale on
// account or a refund on credit, a customer: the till forwards none of them); nothing when it
// can be stored. `t` is the record as converted for storing.
std::optional<std::int32_t> RefusalOfForward(const ForwardedSale& rec, const TransactionRow& t);

}  // namespace orvo
