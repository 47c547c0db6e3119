// Each till's newest sale or refund: what the tills page shows beside the till.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "platform/base/status.h"
#include "store/connection.h"

namespace orvo {

struct TillLastSale {
  std::int64_t number = 0;
  std::string committedAt;  // UTC, ISO 8601
};

// Till name -> its newest transaction.
Result<std::map<std::string, TillLastSale>> LastSalePerTill(Connection& c);

}  // namespace orvo
