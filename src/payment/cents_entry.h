// Amounts as the payment dialogs read them: the cents entry (the last two digits typed are
// the cents), two-decimal rounding in double, and whole cents for comparisons.
#pragma once

#include <cstdint>
#include <string_view>

namespace orvo {

inline constexpr const char* kCentsEntryHint = "Enter the amount without the . character";

// The typed text with a decimal point before its last two characters ("5" is 0.05, "1234"
// is 12.34), read as a number; text that does not start with a number is 0.
double CentsEntryValue(std::string_view text);

// An amount written with a decimal point ("7.66"); 0 when the text is no number.
double AmountValue(std::string_view text);

// x formatted "%.2f" and read back, kept in double.
double RoundMoney(double x);

// 0 for x <= 0, else the integer part of x * 100 rounded to two decimals.
std::int64_t Cents(double x);

}  // namespace orvo
