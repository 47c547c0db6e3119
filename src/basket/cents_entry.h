// Amounts as the payment and adjustment dialogs read them: the cents entry (the last two
// digits typed are the cents), two-decimal rounding in double, and whole cents for
// comparisons. One rule for every dialog that takes a typed amount.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace orvo {

inline constexpr const char* kCentsEntryHint = "Enter the amount without the . character";
// The same rule as the adjustment dialogs word it.
inline constexpr const char* kAdjustCentsHint = "Enter amount without . character";

// At most this many digits are an amount: 9999999999.99.
inline constexpr std::size_t kMaxCentsDigits = 12;

// The typed text with a decimal point before its last two characters ("5" is 0.05, "1234"
// is 12.34, "-500" is -5.00), read as a number; text that does not start with a number is 0.
double CentsEntryValue(std::string_view text);

// The typed text as an amount when it is one: an optional minus sign and 1 to 12 digits,
// read by the cents entry rule. Letters, a decimal point, blanks or too many digits give
// nothing; so does empty text.
std::optional<double> TypedCents(std::string_view text);

// An amount written with a decimal point ("7.66"); 0 when the text is no number.
double AmountValue(std::string_view text);

// The text as an amount written with a decimal point when it is one: an optional minus sign,
// digits, and at most two decimals ("3.00", "12", "-1.5"). Anything else gives nothing.
std::optional<double> TypedAmount(std::string_view text);

// x formatted "%.2f" and read back, kept in double.
double RoundMoney(double x);

// 0 for x <= 0, else the integer part of x * 100 rounded to two decimals.
std::int64_t Cents(double x);

}  // namespace orvo
