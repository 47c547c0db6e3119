// What a commit's answer means at the till, done once whatever stops the till on the way:
// a refusal ends the pending commit; an acceptance counts the commit, writes its Activity log
// entry and keeps the next number and the counters in orvc.cfg, in an order that a crash at
// any step can resume from pending.dat without doing anything twice. A pending commit left
// by an earlier run (or by a basket given up after "Network error") is settled here too: sent
// again as it was (the server answers it as stored, a replay, or a refusal), and the cashier
// is told which sale it was and what became of it.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "payment/pending_commit.h"

namespace orvo {

struct Terminal;

// The points a commit passes on disk, in order: pending.dat holds the record (the call has
// not gone out), pending.dat holds the answer too, the Activity log has the entry, orvc.cfg
// has the next number and the counters, pending.dat is gone.

// The commit counted into `c` as the server's acceptance counts it.
void CountCommit(const PendingCommit& p, TillCounters& c);
// The commit's Activity log entry under `number`; a sale on account logs only when put on
// credit.
void LogCommit(Terminal& t, const PendingCommit& p, std::string_view number);
// bun4.dat's size now (0 when there is none).
std::uint64_t LogSize(const Terminal& t);

// The record of an accepted commit is in `p.answer` afterwards. Returns r for an acceptance,
// 0 for a refusal (pending.dat removed; the caller shows the refusal). Every failure to
// write has been reported; the commit stands.
std::int32_t ApplyAnswer(Terminal& t, PendingCommit& p, std::int32_t r);

// Keeps the record in pending.dat before it is sent. False (reported) when it cannot be
// written: the record must not go out, as nothing would remember it.
bool KeepPendingCommit(Terminal& t, const PendingCommit& p);

enum class Settled {
  kNothing,  // no pending commit
  kDone,     // settled (stored, a replay, or refused) and the cashier told
  kWaiting,  // the server did not answer: the commit stays pending
};

// Settles a commit left in pending.dat. `call` false (offline): only a commit whose answer
// is already kept is finished; one without is left for later and the cashier told so.
Settled SettlePendingCommit(Terminal& t, bool call);

// Whether pending.dat holds an attempt of the Basket as it is now (same kind, number,
// customer, lines and totals), made in this run: paying again is its retry.
bool PendingIsBasketRetry(const Terminal& t, PendingKind kind);
// The customer's balance before the Basket's first attempt, when paying now is its retry: the
// server may already hold that attempt, so the balance it answers now may include this sale.
std::optional<double> BalanceBeforeFirstAttempt(const Terminal& t, PendingKind kind);

}  // namespace orvo
