// The key lookup of a till's attempts.
#include "shop/till_attempts.h"

namespace orvo {

#define ATTEMPT_COLUMNS "SELECT " ORVO_TILL_NEWEST_COLUMNS("t.") ", t.peer_address, "
#define ATTEMPT_WHERE                                                                   \
  " FROM till_attempts a JOIN transactions t ON t.number = a.number WHERE a.till = ?1 " \
  "AND a.enrolled = ?2 AND a.kind = ?3 AND a.proposed_number = ?4 AND a.fingerprint = ?5"

Result<std::optional<StoredAttempt>> AttemptOfTill(Connection& c, const std::string& till,
                                                   bool enrolled, bool refund,
                                                   std::int64_t proposedNumber,
                                                   const std::string& fingerprint) {
  // SQLite keeps each till's newest in a row of its own; PostgreSQL has the index.
  auto s = c.stmt(ATTEMPT_COLUMNS
                  "CASE WHEN t.number = (SELECT number FROM till_newest WHERE till = ?1 AND "
                  "enrolled = ?2) THEN 1 ELSE 0 END" ATTEMPT_WHERE,
                  ATTEMPT_COLUMNS
                  "CASE WHEN t.number = (SELECT max(number) FROM transactions WHERE till = ?1 "
                  "AND enrolled = ?2) THEN 1 ELSE 0 END" ATTEMPT_WHERE);
  if (!s.ok()) return s.status();
  Statement& q = **s;
  q.bind(1, till).bind(2, static_cast<std::int64_t>(enrolled ? 1 : 0));
  q.bind(3, refund ? "refund" : "sale").bind(4, proposedNumber);
  q.bindBlob(5, fingerprint.data(), fingerprint.size());
  std::optional<StoredAttempt> found;
  if (q.step()) {
    StoredAttempt a;
    a.stored = ReadTillNewest(q);
    a.peerAddress = q.text(16);
    a.newest = q.int64(17) != 0;
    found = std::move(a);
  }
  if (!q.status().ok()) return q.status();
  q.reset();
  return found;
}

}  // namespace orvo
