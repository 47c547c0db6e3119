// When a lookup's text is a number: the one rule the server and the till's local catalogue
// both read it by.
#pragma once

#include <cstdint>
#include <string_view>

#include "serverlink/customer_record.h"

namespace orvo {

// Its leading decimal number (blanks and a '+' before it allowed, digits up to the first other
// character) from 1 to 10^17.
inline bool LookupNumberKey(std::string_view key, std::int64_t& v) {
  std::size_t i = 0;
  while (i < key.size() && (key[i] == ' ' || (key[i] >= '\t' && key[i] <= '\r'))) ++i;
  if (i < key.size() && key[i] == '+') ++i;
  std::int64_t n = 0;
  bool any = false;
  for (; i < key.size() && key[i] >= '0' && key[i] <= '9'; ++i) {
    any = true;
    n = n * 10 + (key[i] - '0');
    if (n > CustomerRecord::kMaxNumber) return false;
  }
  if (!any || n < 1) return false;
  v = n;
  return true;
}

}  // namespace orvo
