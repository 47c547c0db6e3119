// Code 39 patterns at one module per narrow and two per wide element.
#include "printing/code39.h"

#include <cstdio>

namespace orvo {

namespace {

// Holds the bar patterns and makes the digit text they are looked up for. Code39Pattern indexes
// this table by the digit's value, so the entries must stay in order from 0 to 9.
constexpr std::string_view kDigitPatterns[10] = {
    "101001101101",  // 0
    "110100101011",  // 1
    "101100101011",  // 2
    "110110010101",  // 3
    "101001101011",  // 4
    "110100110101",  // 5
    "101100110101",  // 6
    "101001011011",  // 7
    "110100101101",  // 8
    "101100101101",  // 9
};
constexpr std::string_view kStartStop = "100101101101";  // *

}  // namespace

std::string_view Code39Pattern(char c) {
  if (c == '*') return kStartStop;
  if (c >= '0' && c <= '9') return kDigitPatterns[c - '0'];
  return {};
}

std::string BarcodeDigits(std::int64_t number) {
  // Room enough: the longest 64-bit value takes 20 characters with its sign, plus the terminator.
  char buf[32];
  std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(number));
  std::string digits = buf;
  // 42 becomes "0042"; 12345 keeps its five digits.
  if (digits.size() < 4) digits.insert(0, 4 - digits.size(), '0');
  return digits;
}

}  // namespace orvo
