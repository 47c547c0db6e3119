// The key lookup of a till's attempts.
#include "shop/till_attempts.h"

namespace orvo {

// Finds the transaction already stored under an attempt's key, for one key or for many in one
// statement. Both lookups select the same leading columns through ATTEMPT_COLUMNS and append a
// flag telling whether the transaction is still the till's newest, so ReadAttempt can read either
// result. The lookup of many passes its keys as five parallel arrays in text form and gets each
// key's position back with the row.
#define ATTEMPT_COLUMNS "SELECT " ORVO_TILL_NEWEST_COLUMNS("t.") ", t.peer_address, "
#define ATTEMPT_WHERE                                                                   \
  " FROM till_attempts a JOIN transactions t ON t.number = a.number WHERE a.till = ?1 " \
  "AND a.enrolled = ?2 AND a.kind = ?3 AND a.proposed_number = ?4 AND a.fingerprint = ?5"

namespace {

// Columns 16 and 17 come right after those of ORVO_TILL_NEWEST_COLUMNS. A column added to that
// macro shifts them, and the 18 that AttemptsOfTills reads.
StoredAttempt ReadAttempt(const Statement& q) {
  StoredAttempt a;
  a.stored = ReadTillNewest(q);
  a.peerAddress = q.text(16);
  a.newest = q.int64(17) != 0;
  return a;
}

// An array parameter in PostgreSQL's text form, each element quoted.
std::string QuotedArray(const std::vector<std::string>& values) {
  // Quoting keeps a comma, a brace or an empty text inside its element: the values a,b and c
  // become {"a,b","c"}. Quotes and backslashes get a backslash before them, or they would end or
  // change the element.
  std::string out = "{";
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i) out += ',';
    out += '"';
    for (char ch : values[i]) {
      if (ch == '"' || ch == '\\') out += '\\';
      out += ch;
    }
    out += '"';
  }
  return out + "}";
}

// Gives PostgreSQL's hex form of a bytea: the bytes 10 and 255 become \x0aff. QuotedArray then
// doubles the backslash, which the array's parser undoes.
std::string HexBytes(const std::string& bytes) {
  static const char kHex[] = "0123456789abcdef";
  std::string out = "\\x";
  for (char ch : bytes) {
    // A plain char may be negative, and its shifted value would then index before kHex.
    const auto b = static_cast<unsigned char>(ch);
    out += kHex[b >> 4];
    out += kHex[b & 15];
  }
  return out;
}

}  // namespace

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
  // Stays empty when no attempt has this key, which is a successful answer and not an error.
  std::optional<StoredAttempt> found;
  if (q.step()) found = ReadAttempt(q);
  if (!q.status().ok()) return q.status();
  q.reset();
  return found;
}

Result<std::vector<std::pair<std::size_t, StoredAttempt>>> AttemptsOfTills(
    Connection& c, const std::vector<AttemptKey>& keys) {
  std::vector<std::pair<std::size_t, StoredAttempt>> out;
  if (keys.empty()) return out;
  // unnest walks the five arrays in step, so they must be equally long and in the same key order.
  // WITH ORDINALITY counts from 1: the third key has i = 3 and is returned as index 2. A key
  // without an attempt gives no row, and the rows come in no promised order.
  auto s = c.stmt(ATTEMPT_COLUMNS
                  "CASE WHEN t.number = (SELECT max(number) FROM transactions WHERE till = k.till "
                  "AND enrolled = k.enrolled) THEN 1 ELSE 0 END, k.i FROM unnest(?1::text[], "
                  "?2::bigint[], ?3::text[], ?4::bigint[], ?5::bytea[]) WITH ORDINALITY AS "
                  "k(till, enrolled, kind, proposed, fingerprint, i) JOIN till_attempts a ON "
                  "a.till = k.till AND a.enrolled = k.enrolled AND a.kind = k.kind AND "
                  "a.proposed_number = k.proposed AND a.fingerprint = k.fingerprint JOIN "
                  "transactions t ON t.number = a.number");
  if (!s.ok()) return s.status();
  std::vector<std::string> tills, enrolled, kinds, proposed, fingerprints;
  for (const AttemptKey& k : keys) {
    tills.push_back(k.till);
    enrolled.push_back(k.enrolled ? "1" : "0");
    kinds.push_back(k.refund ? "refund" : "sale");
    proposed.push_back(std::to_string(k.proposedNumber));
    fingerprints.push_back(HexBytes(k.fingerprint));
  }
  Statement& q = **s;
  q.bind(1, QuotedArray(tills)).bind(2, QuotedArray(enrolled)).bind(3, QuotedArray(kinds));
  q.bind(4, QuotedArray(proposed)).bind(5, QuotedArray(fingerprints));
  while (q.step()) out.emplace_back(static_cast<std::size_t>(q.int64(18) - 1), ReadAttempt(q));
  if (!q.status().ok()) return q.status();
  q.reset();
  return out;
}

}  // namespace orvo
