/*
 * Shortens UTF-8 text to a count of characters, stepping by the length that each lead byte
 * announces.
 */
#include "platform/base/utf8_text.h"

namespace orvo {

std::string FirstChars(std::string_view utf8, std::size_t n) {
  std::size_t i = 0, count = 0;
  while (i < utf8.size() && count < n) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    std::size_t len = lead < 0x80           ? 1
                      : (lead >> 5) == 0x6  ? 2
                      : (lead >> 4) == 0xE  ? 3
                      : (lead >> 3) == 0x1E ? 4
                                            : 1;
    // A final sequence that announces more bytes than remain is clamped, so i stops at the end.
    if (i + len > utf8.size()) len = utf8.size() - i;
    i += len;
    ++count;
  }
  return std::string(utf8.substr(0, i));
}

}  // namespace orvo
