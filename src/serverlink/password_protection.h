// The operator password table (1000 bytes at 38242) at rest: sealed with a key bound to this
// machine and installation before orvc.cfg is written, opened again when it is read.
//
// Protected table (inside the table's own 1000 bytes):
//   marker   15 bytes  "\0ORVO-PASSWORDS" (a clear table never starts so)
//   kind      1 byte   1 = sealed, 2 = withheld (no key could be had; no passwords kept)
//   nonce    24 bytes
//   sealed  516 bytes  MAC (16) + packed slots (500), secretbox
//   zeros    rest
// Packed slots: for each of the 100 slots five bytes, ten 4-bit values, high half first:
// the length 0-9 and then the digits (unused places 0); length 15 marks a slot that holds
// no password of digits only, which no logon can match.
// Key: keyed hash (key = 32 random bytes kept in orvc.key beside orvc.cfg, mode 0600) of a
// context text and the machine id; without a machine id the context alone is hashed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>

#include "platform/base/status.h"

namespace orvo {

constexpr std::size_t kPasswordTableSize = 1000;
using PasswordTable = std::span<std::uint8_t, kPasswordTableSize>;

struct PasswordKeyFiles {
  std::filesystem::path secret;     // orvc.key, created when missing
  std::filesystem::path machineId;  // /etc/machine-id; missing or empty: secret alone
};

bool IsProtectedPasswordTable(std::span<const std::uint8_t, kPasswordTableSize> table);

// Turns the clear table into its protected form in place. When no key can be had the table
// is withheld (marker only, no passwords) and the Status says why.
Status ProtectPasswordTable(PasswordTable table, const PasswordKeyFiles& keys);

enum class PasswordTableState { kClear, kRecovered, kUnrecoverable };

// Turns a protected table back into clear text in place; a clear table is left as it is.
// An unrecoverable table (key missing or not matching, damaged, withheld) is replaced by
// slots that no logon can match: never by empty passwords, which would match an empty entry.
PasswordTableState UnprotectPasswordTable(PasswordTable table, const PasswordKeyFiles& keys);

}  // namespace orvo
