// libsodium adapter: secretbox (XSalsa20-Poly1305), BLAKE2b keyed hash, random bytes.
#include "platform/crypto/secret_box.h"

#include <sodium.h>

namespace orvo {
namespace {

// The key and nonce reach libsodium as bare pointers, so a size mismatch must stop the build
// instead of reading past an array.
static_assert(crypto_secretbox_KEYBYTES == kSecretKeySize);
static_assert(crypto_secretbox_NONCEBYTES == kSecretNonceSize);
static_assert(crypto_secretbox_MACBYTES == kSecretMacSize);

// sodium_init gives 0 on first success and 1 when already initialised; only a negative value is
// failure. The static runs it once, and a failed result is kept for later calls.
bool Ready() {
  static const bool ok = sodium_init() >= 0;
  return ok;
}

}  // namespace

Status RandomFill(std::span<std::uint8_t> out) {
  if (!Ready()) return Status::IoError("no secure random source");
  randombytes_buf(out.data(), out.size());
  return Status::Ok();
}

// The nonce is not part of the output: the caller must keep it for SecretBoxOpen and must not use
// it twice with one key.
Result<Bytes> SecretBoxSeal(ByteSpan plain, const SecretNonce& nonce, const SecretKey& key) {
  if (!Ready()) return Status::IoError("crypto library unavailable");
  Bytes out(kSecretMacSize + plain.size());
  if (crypto_secretbox_easy(out.data(), plain.data(), plain.size(), nonce.data(), key.data()) != 0)
    return Status::Invalid("seal failed");
  return out;
}

Result<Bytes> SecretBoxOpen(ByteSpan sealed, const SecretNonce& nonce, const SecretKey& key) {
  if (!Ready()) return Status::IoError("crypto library unavailable");
  // Guards the subtraction below, which would wrap for shorter input. Exactly 16 bytes can open to
  // an empty result.
  if (sealed.size() < kSecretMacSize) return Status::Corrupt("sealed data too short");
  Bytes out(sealed.size() - kSecretMacSize);
  if (crypto_secretbox_open_easy(out.data(), sealed.data(), sealed.size(), nonce.data(),
                                 key.data()) != 0)
    return Status::Corrupt("sealed data does not verify");
  return out;
}

Result<SecretKey> KeyedHash(ByteSpan message, ByteSpan key) {
  if (!Ready()) return Status::IoError("crypto library unavailable");
  if (key.size() < crypto_generichash_KEYBYTES_MIN || key.size() > crypto_generichash_KEYBYTES_MAX)
    return Status::Invalid("hash key size");
  SecretKey out{};
  if (crypto_generichash(out.data(), out.size(), message.data(), message.size(), key.data(),
                         key.size()) != 0)
    return Status::Invalid("hash failed");
  return out;
}

void WipeSecret(std::span<std::uint8_t> bytes) { sodium_memzero(bytes.data(), bytes.size()); }

}  // namespace orvo
