// The one road a sale or a refund takes to the server: operation 9 or 10 with the whole
// Basket behind the please-wait box, kept in pending.dat until its answer is known (see
// commit_settle.h), "Network error" when the call fails (the Basket kept for another try),
// the refusal texts (the sale or refund discarded), and on acceptance the server's number in
// the record, the counters and the log entry written, the next number kept in orvc.cfg.
#pragma once

#include <cstdint>

#include "payment/pending_commit.h"

namespace orvo {

struct Sale;

using CommitKind = PendingKind;

inline constexpr const char* kServerRefused = "Server refused update request.";
inline constexpr std::int32_t kAcceptedFrom = 20;  // r >= 20: stored as number r - 21

// The message of a refusal r < 20 of operation 9 or operation 10.
const char* RefusalText(std::int32_t r);
const char* RefundRefusalText(std::int32_t r);

// Sends the Basket (with this computer's name) and returns r when the server accepted it,
// kSoldOffline (offline_commit.h) when the till sells offline and kept it, else 0: nothing to send,
// a network failure (Basket unchanged), a refusal (message shown, Basket emptied). A pending commit
// of an earlier basket is settled first (the Basket is then stamped with the next number); one the
// server does not answer keeps the Basket waiting. On acceptance the commit is counted and logged,
// the record carries number r - 21 and orvc.cfg the next number r - 20; the caller starts the next
// sale.
std::int32_t SendBasket(Sale& sale, CommitKind kind);

// Clears the list and the record, and shows the empty sale.
void DiscardSale(Sale& s);

}  // namespace orvo
