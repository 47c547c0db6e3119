// A till's attempts to store a sale or refund, known by the till, the kind, the proposed
// number and the contents (the fingerprint): the key a retry or a late duplicate repeats,
// whichever server it reaches. Kept by a trigger on transactions, inside the commit.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "shop/transaction_store.h"
#include "store/connection.h"

namespace orvo {

struct StoredAttempt {
  TillNewest stored;        // the transaction last stored under the key
  bool newest = false;      // it is still the till's newest
  std::string peerAddress;  // the address it came from ("" when not kept)
};

Result<std::optional<StoredAttempt>> AttemptOfTill(Connection& c, const std::string& till,
                                                   bool enrolled, bool refund,
                                                   std::int64_t proposedNumber,
                                                   const std::string& fingerprint);

}  // namespace orvo
