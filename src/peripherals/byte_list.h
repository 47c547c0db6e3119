// Device control strings: decimal byte values separated by commas ("27,112,0,50,250").
//
//   list   := field { "," field }      read from at most the first 32 characters
//   field  := text read as atoi() reads it (white space, sign, digits; no digits = 0)
//
// Each comma and the end of the text (NUL or the 32nd character) closes a field, whose low
// 8 bits become one byte; so ",5" is 0, 5, "27," is 27, 0 and "" is a single 0.
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/base/coding.h"

namespace orvo {

constexpr std::size_t kByteListMaxChars = 32;

Bytes ParseByteList(std::string_view text);

// A fixed text field as a byte list: up to its NUL, at most 32 characters.
Bytes ParseByteListField(const char* field, std::size_t fieldSize);

// True when the field's text is empty (its first byte is NUL).
inline bool ByteListEmpty(const char* field) { return field[0] == '\0'; }

}  // namespace orvo
