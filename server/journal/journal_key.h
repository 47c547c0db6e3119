// The shop's journal key: an Ed25519 key pair in a file beside the shop's other key files
// (DB.journal-key, owner-only), backed up and restored with them. The secret half never
// leaves the server; the public half is what an inspector verifies with.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/base/coding.h"
#include "platform/base/status.h"

namespace orvo::journal {

using Hash = std::array<std::uint8_t, 32>;
using Signature = std::array<std::uint8_t, 64>;
using PublicKey = std::array<std::uint8_t, 32>;

class JournalKey {
 public:
  static std::string pathFor(const std::string& database);
  // Reads the key file; with `create`, a missing file is made with a new key pair.
  static Result<JournalKey> open(const std::string& path, bool create);

  Signature sign(const Hash& hash) const;
  const PublicKey& publicKey() const { return public_; }

 private:
  std::array<std::uint8_t, 64> secret_{};
  PublicKey public_{};
};

bool SignatureValid(const PublicKey& key, const Hash& hash, ByteSpan signature);

}  // namespace orvo::journal
