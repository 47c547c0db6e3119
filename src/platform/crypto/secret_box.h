// Authenticated encryption and keyed hashing (libsodium underneath): the few primitives the
// till needs to keep secrets at rest.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/base/coding.h"
#include "platform/base/status.h"

namespace orvo {

constexpr std::size_t kSecretKeySize = 32;
constexpr std::size_t kSecretNonceSize = 24;
constexpr std::size_t kSecretMacSize = 16;

using SecretKey = std::array<std::uint8_t, kSecretKeySize>;
using SecretNonce = std::array<std::uint8_t, kSecretNonceSize>;

// Fills `out` from the system's secure random source.
Status RandomFill(std::span<std::uint8_t> out);

// MAC followed by the ciphertext: kSecretMacSize + plain.size() bytes.
Result<Bytes> SecretBoxSeal(ByteSpan plain, const SecretNonce& nonce, const SecretKey& key);
// Corrupt when the MAC does not verify (wrong key or altered bytes).
Result<Bytes> SecretBoxOpen(ByteSpan sealed, const SecretNonce& nonce, const SecretKey& key);

// A 32-byte keyed hash of `message`; `key` must be 16 to 64 bytes.
Result<SecretKey> KeyedHash(ByteSpan message, ByteSpan key);

// Overwrites memory that held a secret so that the compiler cannot drop the write.
void WipeSecret(std::span<std::uint8_t> bytes);

}  // namespace orvo
