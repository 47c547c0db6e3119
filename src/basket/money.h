// Money as the records hold it: two-decimal rounding through "%.2f" text, the tax rounding
// with its third-decimal rule, and locale-independent "%.Nf" formatting.
#pragma once

#include <string>

namespace orvo {

// x formatted with `decimals` decimals as "%.*f" does in the C locale.
std::string FormatFixed(double x, int decimals);
// "%.2f" of x.
inline std::string FormatMoney(double x) { return FormatFixed(x, 2); }

// Format x with "%.2f", parse the text back, store as float.
float Round2(double x);

// The tax rounding of a computed tax amount t: format "%.3f"; a third decimal above 4 becomes
// 9; format the value "%.2f" and parse it; with `roundDown`, a third decimal above 4 then
// takes 0.01 off, cutting the tax to whole cents.
float RoundTax(float t, bool roundDown);

}  // namespace orvo
