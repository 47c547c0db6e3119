// The customer number the server proposes for a new customer (the till's "next customer
// number"): never one it proposed before, so two tills never get the same one.
#pragma once

#include <cstdint>

#include "platform/base/status.h"
#include "store/connection.h"

namespace orvo {

// Reserves and returns the next proposal, inside the caller's write transaction: one above
// the highest number proposed or stored; once the top number (10^17) is taken, the lowest
// free number that was never proposed. 0 when there is none.
Result<std::int64_t> ProposeCustomerNumber(Connection& c);
// A customer stored under `number` (typed at a till): proposals go on above it.
Status NoteCustomerStored(Connection& c, std::int64_t number);

}  // namespace orvo
