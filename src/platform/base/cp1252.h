// The one code-page module of till and server: Windows-1252 (records, the Qt-free core, the
// wire) <-> UTF-8 (the Qt boundary, the server's database, CSV and command line, file names),
// and the one upper-casing that code entry and the server's case-insensitive matching share.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orvo {

// Every byte maps to a character; the five bytes 1252 leaves undefined (0x81, 0x8D, 0x8F,
// 0x90, 0x9D) map to the C1 controls of the same value, as Windows does.
std::string Cp1252ToUtf8(std::string_view cp1252);

// Lenient, for display and typed input: characters without a Windows-1252 byte, and
// malformed UTF-8, become '?'.
std::string Utf8ToCp1252(std::string_view utf8);

// Strict, for imports: nullopt when the text is not valid UTF-8 or holds a character
// Windows-1252 has no byte for. Every Cp1252ToUtf8 text comes back whole.
std::optional<std::string> Utf8ToCp1252Strict(std::string_view utf8);

// Upper-cases Windows-1252 text as the system's character conversion does: ASCII and the
// accented letters that have a capital in the code page (à..þ but ÷, š œ ž, ÿ); every other
// byte stays.
std::string UpperCaseCp1252(std::string_view cp1252);

// The upper-cased Windows-1252 form of a UTF-8 text (lenient: '?' for what has no byte): what
// the server compares a stored UTF-8 text by.
std::string UpperCaseUtf8ToCp1252(std::string_view utf8);

}  // namespace orvo
