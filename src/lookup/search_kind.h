// The search kind of a typed key, shared by the customer and the inventory searches: a key
// whose leading decimal number (blanks and a sign allowed, as _atoi64 reads it) lies from 1
// to 10^17 asks for that number; any other key is a text search.
#pragma once

#include <cstdint>
#include <string_view>

namespace orvo {

inline constexpr std::int64_t kMaxSearchNumber = 100000000000000000;  // 10^17

enum class SearchKind : std::uint8_t { kNumber, kText };

struct SearchKey {
  SearchKind kind = SearchKind::kText;
  std::int64_t number = 0;  // the leading number, for a number search
};

SearchKey SearchKindOf(std::string_view key);

}  // namespace orvo
