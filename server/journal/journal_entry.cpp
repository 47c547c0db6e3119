// Entry bodies and the chain's hash.
#include "journal/journal_entry.h"

#include <openssl/evp.h>

#include <memory>

#include "journal/canonical_bytes.h"

namespace orvo::journal {

Bytes EntryBody(std::int64_t seq, const std::string& at, const std::string& kind, std::int64_t ref,
                ByteSpan payload, std::int64_t format) {
  CanonicalWriter w(payload.size() + 96);
  w.integer(format).integer(seq).text(at).text(kind).integer(ref).bytes(payload);
  return w.take();
}

bool ParseEntryBody(ByteSpan body, Entry& e) {
  CanonicalReader r(body);
  return r.integer(e.format) && e.format >= kOldestFormat && e.format <= kFormat &&
         r.integer(e.seq) && r.text(e.at) && r.text(e.kind) && r.integer(e.ref) &&
         r.bytes(e.payload) && r.atEnd();
}

std::int64_t FormatOf(ByteSpan body) {
  CanonicalReader r(body);
  std::int64_t format = 0;
  return r.integer(format) ? format : 0;
}

Hash ChainHash(ByteSpan prevHash, ByteSpan body) {
  // OpenSSL's SHA-256 uses the processor's SHA instructions: the hash is on the writer's path.
  thread_local std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(),
                                                                           &EVP_MD_CTX_free);
  // Fetched once: an implicit fetch by name on every hash costs more than the hash itself.
  static EVP_MD* const kSha256 = EVP_MD_fetch(nullptr, "SHA256", nullptr);
  Hash h{};
  unsigned int size = 0;
  EVP_DigestInit_ex(ctx.get(), kSha256, nullptr);
  EVP_DigestUpdate(ctx.get(), prevHash.data(), prevHash.size());
  EVP_DigestUpdate(ctx.get(), body.data(), body.size());
  EVP_DigestFinal_ex(ctx.get(), h.data(), &size);
  return h;
}

Hash Sha256(ByteSpan bytes) { return ChainHash({}, bytes); }

Hash ZeroHash() { return Hash{}; }

}  // namespace orvo::journal
