// A record's member table: the primitive members in order, each with its element count.
// It is the single description from which the NDR codec marshals a packed record, and it
// must cover the record exactly (the sum of the members' sizes is the record's size).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace orvo {

enum class NdrType : std::uint8_t { kChar, kByte, kInt16, kInt32, kInt64, kFloat, kDouble };

struct NdrMember {
  NdrType type;
  std::uint32_t count;  // array length; 1 for a scalar
};

using NdrLayout = std::span<const NdrMember>;

constexpr std::size_t NdrSize(NdrType t) {
  switch (t) {
    case NdrType::kChar:
    case NdrType::kByte:
      return 1;
    case NdrType::kInt16:
      return 2;
    case NdrType::kInt32:
    case NdrType::kFloat:
      return 4;
    case NdrType::kInt64:
    case NdrType::kDouble:
      return 8;
  }
  return 0;
}

// Bytes the members occupy in the packed record.
constexpr std::size_t PackedSize(NdrLayout layout) {
  std::size_t n = 0;
  for (const NdrMember& m : layout) n += NdrSize(m.type) * m.count;
  return n;
}

}  // namespace orvo
