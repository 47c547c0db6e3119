// Byte-list parsing shared by the drawer and the pole display.
#include "peripherals/byte_list.h"

#include <climits>
#include <cstring>
#include <string>

namespace orvo {
namespace {

// As glibc's atoi: strtol's saturation, then the int conversion keeps the low bits.
int AtoiLike(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || (s[i] >= '\t' && s[i] <= '\r'))) ++i;
  bool negative = false;
  // One sign at most is taken; after a second one, as in "--5", no digit follows and the result is
  // 0.
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  unsigned long long magnitude = 0;
  bool saturated = false;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    magnitude = magnitude * 10 + static_cast<unsigned>(s[i] - '0');
    if (magnitude > static_cast<unsigned long long>(LONG_MAX) + 1) saturated = true;
    // Once over the limit the flag stays set and the value is pinned again after each digit,
    // because the multiplication above can wrap round and look small again.
    if (saturated) magnitude = static_cast<unsigned long long>(LONG_MAX) + 1;
  }
  long value;
  if (negative) {
    // LONG_MIN is returned directly, since its magnitude does not fit a long and could not be
    // negated from one.
    value = magnitude > static_cast<unsigned long long>(LONG_MAX) ? LONG_MIN
                                                                  : -static_cast<long>(magnitude);
  } else {
    value = magnitude > static_cast<unsigned long long>(LONG_MAX) ? LONG_MAX
                                                                  : static_cast<long>(magnitude);
  }
  // After the caller's 8-bit mask, -1 gives 255, 300 gives 44, and a saturated positive number
  // gives 255.
  return static_cast<int>(static_cast<unsigned long>(value) & 0xffffffffUL);
}

}  // namespace

Bytes ParseByteList(std::string_view text) {
  // The cut comes before the split, so a number crossing the 32nd character is read from its
  // remaining digits.
  if (text.size() > kByteListMaxChars) text = text.substr(0, kByteListMaxChars);
  if (auto nul = text.find('\0'); nul != std::string_view::npos) text = text.substr(0, nul);
  Bytes out;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = text.find(',', start);
    const std::string_view field = text.substr(
        start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    // Pushed before the test for the last field, so the result always has at least one byte.
    out.push_back(static_cast<std::uint8_t>(AtoiLike(field) & 0xff));
    if (comma == std::string_view::npos) break;
    // After a trailing comma `start` equals the size, which substr accepts; the empty field then
    // becomes a 0.
    start = comma + 1;
  }
  return out;
}

Bytes ParseByteListField(const char* field, std::size_t fieldSize) {
  // The length is bounded by the field as well as by the limit, so a full field without a NUL is
  // not read past its end.
  const std::size_t n =
      strnlen(field, fieldSize < kByteListMaxChars ? fieldSize : kByteListMaxChars);
  return ParseByteList(std::string_view(field, n));
}

}  // namespace orvo
