// Sealing and opening the password table; see the header for the format.
#include "serverlink/password_protection.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "platform/base/coding.h"
#include "platform/crypto/secret_box.h"
#include "platform/system/atomic_file.h"
#include "platform/system/work_files.h"

namespace orvo {
namespace {

// The leading NUL belongs to the marker, so it must be compared and copied by kMarkerSize; a
// string function would stop at once and see empty text.
constexpr char kMarker[] = "\0ORVO-PASSWORDS";  // 15 bytes without the literal's own NUL
constexpr std::size_t kMarkerSize = sizeof kMarker - 1;
constexpr std::uint8_t kSealed = 1, kWithheld = 2;
constexpr std::size_t kSlots = 100, kSlotSize = 10, kMaxDigits = 9;
constexpr std::size_t kPackedSlot = 5;  // ten 4-bit values
constexpr std::size_t kPackedSize = kSlots * kPackedSlot;
constexpr std::size_t kNonceAt = kMarkerSize + 1;
// Worked layout: marker 0-14, kind 15, nonce 16-39, then MAC and packed slots 40-555; WriteHeader
// leaves the rest zero.
constexpr std::size_t kSealedAt = kNonceAt + kSecretNonceSize;
constexpr std::size_t kSealedSize = kSecretMacSize + kPackedSize;
// Fits in four bits yet lies above kMaxDigits, so Unpack can't take it for a length.
constexpr std::uint8_t kUnusable = 15;
constexpr char kContext[] = "orvo till password table v1";
static_assert(kSealedAt + kSealedSize <= kPasswordTableSize, "the protected form fits the table");
static_assert(kSlots * kSlotSize == kPasswordTableSize);

// Works on a copy and leaves the table untouched. A slot holding "1234" becomes the values
// 4,1,2,3,4,0,0,0,0,0 and so the bytes 41 23 40 00 00 hex; an empty slot becomes five zero bytes,
// distinct from an unusable one, F0 00 00 00 00.
std::array<std::uint8_t, kPackedSize> Pack(std::span<const std::uint8_t, kPasswordTableSize> t) {
  std::array<std::uint8_t, kPackedSize> out{};
  for (std::size_t s = 0; s < kSlots; ++s) {
    const std::uint8_t* slot = t.data() + s * kSlotSize;
    std::size_t len = 0;
    while (len < kSlotSize && slot[len] != 0) ++len;
    // A slot with no NUL in its ten bytes has length 10 and is marked unusable rather than cut
    // short.
    bool digits = len <= kMaxDigits;
    for (std::size_t i = 0; digits && i < len; ++i) digits = slot[i] >= '0' && slot[i] <= '9';
    std::uint8_t nib[kSlotSize] = {};
    nib[0] = digits ? static_cast<std::uint8_t>(len) : kUnusable;
    for (std::size_t i = 0; digits && i < len; ++i) nib[i + 1] = slot[i] - '0';
    for (std::size_t i = 0; i < kPackedSlot; ++i)
      out[s * kPackedSlot + i] = static_cast<std::uint8_t>(nib[2 * i] << 4 | nib[2 * i + 1]);
  }
  return out;
}

// The '?' is no digit, so packing such a slot again marks it unusable again instead of turning it
// into an empty password.
void FillUnusable(PasswordTable t) {
  std::fill(t.begin(), t.end(), 0);
  for (std::size_t s = 0; s < kSlots; ++s) t[s * kSlotSize] = '?';
}

// Clears the table before reading the packed bytes, so the two must not overlap. A length above 9,
// or a digit value above 9 within the length, turns only that slot into '?'.
void Unpack(ByteSpan packed, PasswordTable t) {
  std::fill(t.begin(), t.end(), 0);
  for (std::size_t s = 0; s < kSlots; ++s) {
    std::uint8_t nib[kSlotSize];
    for (std::size_t i = 0; i < kPackedSlot; ++i) {
      nib[2 * i] = packed[s * kPackedSlot + i] >> 4;
      nib[2 * i + 1] = packed[s * kPackedSlot + i] & 15;
    }
    std::uint8_t* slot = t.data() + s * kSlotSize;
    bool ok = nib[0] <= kMaxDigits;
    for (std::size_t i = 0; ok && i < nib[0]; ++i) ok = nib[i + 1] <= 9;
    if (!ok) {
      slot[0] = '?';
      continue;
    }
    for (std::size_t i = 0; i < nib[0]; ++i) slot[i] = static_cast<std::uint8_t>('0' + nib[i + 1]);
  }
}

Result<SecretKey> ReadSecret(const std::filesystem::path& file) {
  Result<Bytes> bytes = ReadWholeFileBytes(file);
  if (!bytes.ok()) return bytes.status();
  // A wrong size counts as corrupt, which lets LoadSecret replace the file when it may create one.
  if (bytes->size() != kSecretKeySize) {
    WipeSecret(*bytes);
    return Status::Corrupt(file.string() + " is not a key");
  }
  SecretKey key;
  std::memcpy(key.data(), bytes->data(), key.size());
  WipeSecret(*bytes);
  return key;
}

// The stored secret; a missing or damaged one is replaced when `create` (nothing it sealed
// could be opened any more anyway).
Result<SecretKey> LoadSecret(const std::filesystem::path& file, bool create) {
  Result<SecretKey> key = ReadSecret(file);
  if (key.ok() || !create) return key;
  const Status::Code code = key.status().code();
  // Other read errors are passed on, since the file may still hold a good key that a fresh one
  // would overwrite.
  if (code != Status::Code::kNotFound && code != Status::Code::kCorrupt) return key;
  SecretKey fresh{};
  if (Status s = RandomFill(fresh); !s.ok()) return s;
  AtomicWriteOptions opts;
  opts.mode = 0600;
  if (Status s = WriteFileAtomic(file, fresh, opts); !s.ok()) {
    WipeSecret(fresh);
    return s;
  }
  return fresh;
}

Result<SecretKey> DeriveKey(const PasswordKeyFiles& keys, bool create) {
  Result<SecretKey> secret = LoadSecret(keys.secret, create);
  if (!secret.ok()) return secret.status();
  Bytes message(kContext, kContext + sizeof kContext - 1);
  Result<std::string> id = ReadWholeFile(keys.machineId);
  if (id.ok()) {
    // Trailing line ends and spaces are dropped so that they can't change the derived key.
    std::string& s = *id;
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
    message.push_back(0);
    message.insert(message.end(), s.begin(), s.end());
  }
  Result<SecretKey> key = KeyedHash(message, *secret);
  WipeSecret(*secret);
  return key;
}

// Zeroes the whole table first, so anything needed from it must be taken before this call.
void WriteHeader(PasswordTable t, std::uint8_t kind) {
  std::fill(t.begin(), t.end(), 0);
  std::memcpy(t.data(), kMarker, kMarkerSize);
  t[kMarkerSize] = kind;
}

}  // namespace

// Looks at the marker alone, so a withheld table counts as protected too.
bool IsProtectedPasswordTable(std::span<const std::uint8_t, kPasswordTableSize> table) {
  return std::memcmp(table.data(), kMarker, kMarkerSize) == 0;
}

// The table must be clear: Pack would read a protected one as password slots and the real
// passwords would be lost.
Status ProtectPasswordTable(PasswordTable table, const PasswordKeyFiles& keys) {
  std::array<std::uint8_t, kPackedSize> packed = Pack(table);
  Result<SecretKey> key = DeriveKey(keys, /*create=*/true);
  SecretNonce nonce{};
  // Each step runs only if the one before succeeded, so the first failure ends up in
  // sealed.status().
  Status status = key.ok() ? RandomFill(nonce) : key.status();
  Result<Bytes> sealed = status.ok() ? SecretBoxSeal(packed, nonce, *key) : Result<Bytes>(status);
  WipeSecret(packed);
  if (key.ok()) WipeSecret(*key);
  if (!sealed.ok()) {
    WriteHeader(table, kWithheld);
    return sealed.status();
  }
  WriteHeader(table, kSealed);
  std::memcpy(table.data() + kNonceAt, nonce.data(), nonce.size());
  std::memcpy(table.data() + kSealedAt, sealed->data(), kSealedSize);
  return Status::Ok();
}

PasswordTableState UnprotectPasswordTable(PasswordTable table, const PasswordKeyFiles& keys) {
  if (!IsProtectedPasswordTable(table)) return PasswordTableState::kClear;
  bool recovered = false;
  if (table[kMarkerSize] == kSealed) {
    // Opening never creates a key, because a new one could not open this table.
    Result<SecretKey> key = DeriveKey(keys, /*create=*/false);
    if (key.ok()) {
      SecretNonce nonce;
      std::memcpy(nonce.data(), table.data() + kNonceAt, nonce.size());
      Result<Bytes> packed =
          SecretBoxOpen(ByteSpan(table.data() + kSealedAt, kSealedSize), nonce, *key);
      WipeSecret(*key);
      if (packed.ok()) {
        Unpack(*packed, table);
        WipeSecret(*packed);
        recovered = true;
      }
    }
  }
  // Withheld or unknown kinds, a missing key and a failed opening all end here.
  if (!recovered) FillUnusable(table);
  return recovered ? PasswordTableState::kRecovered : PasswordTableState::kUnrecoverable;
}

}  // namespace orvo
