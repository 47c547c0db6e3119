// Windows-1252 record text <-> UTF-8 for the user-interface boundary.
#pragma once

#include <string>
#include <string_view>

namespace orvo {

// Every byte maps to a character; the five bytes 1252 leaves undefined (0x81, 0x8D, 0x8F,
// 0x90, 0x9D) map to the C1 controls of the same value, as Windows does.
std::string Cp1252ToUtf8(std::string_view cp1252);

// Characters without a Windows-1252 byte, and malformed UTF-8, become '?'.
std::string Utf8ToCp1252(std::string_view utf8);

}  // namespace orvo
