// One journal entry. Its canonical bytes (the body) are, in this order:
//   integer format (3; entries written as 1 or 2 keep it), integer sequence number, text time (UTC,
//   "2027-01-03T12:04:22.123Z"), text kind, integer reference (the transaction number, or 0), bytes
//   payload
// and its hash is SHA-256 over the previous entry's hash (32 zero bytes before the first)
// followed by the body; the signature is Ed25519 over that hash with the journal key.
#pragma once

#include <cstdint>
#include <string>

#include "journal/journal_key.h"

namespace orvo::journal {

// Format 2 and 3 entries of sales, refunds and replays hold their record's digest, format 1
// entries the record's bytes; format 3 records also hold the till's address and the
// inconsistent mark. Verify reads all three.
inline constexpr std::int64_t kFormat = 3;
inline constexpr std::int64_t kOldestFormat = 1;

struct Entry {
  std::int64_t format = kFormat;
  std::int64_t seq = 0;
  std::string at;
  std::string kind;
  std::int64_t ref = 0;
  Bytes payload;
  // As stored: the body, the previous hash, the hash and the signature.
  Bytes body;
  Bytes prevHash, hash, signature;
};

Bytes EntryBody(std::int64_t seq, const std::string& at, const std::string& kind, std::int64_t ref,
                ByteSpan payload, std::int64_t format = kFormat);
// Reads the fields back out of a body; false when it is not one.
bool ParseEntryBody(ByteSpan body, Entry& e);
// The format a body says it is in (its first field); 0 when it is too short to say.
std::int64_t FormatOf(ByteSpan body);
Hash ChainHash(ByteSpan prevHash, ByteSpan body);
// SHA-256 of `bytes` (the processor's SHA instructions where it has them).
Hash Sha256(ByteSpan bytes);
Hash ZeroHash();

}  // namespace orvo::journal
