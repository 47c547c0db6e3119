// The requests of the two lookups: item (operation 0, 38 bytes) and customer (operation 1,
// 46 bytes). Packed and unaligned: copy members by value.
#pragma once

#include <cstddef>
#include <cstdint>

namespace orvo {

#pragma pack(push, 1)
// key -1: text is an item number or the start of a description; n >= 1: next description
// match after item n; 0: text is an item code; -2: SKU contains text; -(n + 2): next SKU match.
struct ItemLookupRequest {
  std::int64_t key;  // 0
  char text[30];     // 8: at most 29 characters
};

// start -1 begins a search; otherwise the customer number the previous call returned.
struct CustomerLookupRequest {
  std::int64_t start;  // 0
  char key[30];        // 8: a customer number in decimal or part of a name
  char secondKey[8];   // 38: always empty from this terminal
};
#pragma pack(pop)

static_assert(sizeof(ItemLookupRequest) == 38);
static_assert(offsetof(ItemLookupRequest, text) == 8);
static_assert(sizeof(CustomerLookupRequest) == 46);
static_assert(offsetof(CustomerLookupRequest, key) == 8);
static_assert(offsetof(CustomerLookupRequest, secondKey) == 38);

}  // namespace orvo
