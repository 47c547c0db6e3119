// UUIDs as text ("8a885d04-1ceb-11c9-9fe8-08002b104860") and on the wire (first three fields
// little-endian, the last eight bytes as written), and the interface/transfer syntax ids.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/coding.h"

namespace orvo::rpc {

struct Uuid {
  std::array<std::uint8_t, 16> bytes{};  // in text order (big-endian fields)

  static std::optional<Uuid> Parse(std::string_view text);
  // For constants written in the source; an invalid text gives the nil UUID.
  static Uuid Of(std::string_view text) { return Parse(text).value_or(Uuid{}); }
  std::string ToString() const;
  bool nil() const { return bytes == std::array<std::uint8_t, 16>{}; }

  void Put(Bytes& out) const;
  bool Read(Reader& in);

  bool operator==(const Uuid&) const = default;
};

// An abstract or transfer syntax: UUID and version (major, minor on the wire as two u16,
// which is the u32 version `major | minor << 16` of a transfer syntax).
struct SyntaxId {
  Uuid uuid;
  std::uint16_t major = 0;
  std::uint16_t minor = 0;
  bool operator==(const SyntaxId&) const = default;
};

// NDR 2.0.
inline const SyntaxId kNdrSyntax{Uuid::Of("8a885d04-1ceb-11c9-9fe8-08002b104860"), 2, 0};

// Bind-time feature negotiation proposals start with these eight bytes.
bool IsBindTimeFeatureSyntax(const Uuid& u);

}  // namespace orvo::rpc
