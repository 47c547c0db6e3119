// Code 39 for transaction numbers: the bar patterns of "*" and the ten digits, and the
// zero-padded digit text the barcode carries.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace orvo {

// Every character is 12 modules of bars and spaces (a narrow element is one module, a wide
// one two) followed by one narrow gap, so it takes 13 modules in all.
inline constexpr int kCode39Modules = 12;
inline constexpr int kCode39Pitch = kCode39Modules + 1;

// The pattern of '*' or '0'..'9' ('1' = bar module, '0' = space module); empty for
// anything else.
std::string_view Code39Pattern(char c);

// The number as the barcode carries it: decimal, zero-padded on the left to four digits.
std::string BarcodeDigits(std::int64_t number);

}  // namespace orvo
