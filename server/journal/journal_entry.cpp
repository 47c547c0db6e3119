// Entry bodies and the chain's hash.
#include "journal/journal_entry.h"

#include <sodium.h>

#include "journal/canonical_bytes.h"

namespace orvo::journal {

Bytes EntryBody(std::int64_t seq, const std::string& at, const std::string& kind, std::int64_t ref,
                ByteSpan payload) {
  CanonicalWriter w;
  w.integer(kFormat).integer(seq).text(at).text(kind).integer(ref).bytes(payload);
  return w.take();
}

bool ParseEntryBody(ByteSpan body, Entry& e) {
  CanonicalReader r(body);
  std::int64_t format = 0;
  return r.integer(format) && format == kFormat && r.integer(e.seq) && r.text(e.at) &&
         r.text(e.kind) && r.integer(e.ref) && r.bytes(e.payload) && r.atEnd();
}

Hash ChainHash(ByteSpan prevHash, ByteSpan body) {
  crypto_hash_sha256_state state;
  crypto_hash_sha256_init(&state);
  crypto_hash_sha256_update(&state, prevHash.data(), prevHash.size());
  crypto_hash_sha256_update(&state, body.data(), body.size());
  Hash h{};
  crypto_hash_sha256_final(&state, h.data());
  return h;
}

Hash ZeroHash() { return Hash{}; }

}  // namespace orvo::journal
