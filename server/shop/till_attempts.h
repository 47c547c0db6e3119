// A till's attempts to store a sale or refund, known by the till, the kind, the proposed
// number and the contents (the fingerprint): the key a retry or a late duplicate repeats,
// whichever server it reaches. Kept by a trigger on transactions, inside the commit.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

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

// The key of one attempt, for many at once.
struct AttemptKey {
  std::string till;
  bool enrolled = false;
  bool refund = false;
  std::int64_t proposedNumber = 0;
  std::string fingerprint;
};
// PostgreSQL: AttemptOfTill for every key in one statement; each attempt found comes with the
// index of its key in `keys`.
Result<std::vector<std::pair<std::size_t, StoredAttempt>>> AttemptsOfTills(
    Connection& c, const std::vector<AttemptKey>& keys);

}  // namespace orvo
