// Money as the records hold it: two-decimal rounding through "%.2f" text and the tax
// rounding with its third-decimal rule. (The texts: platform/base/number_text.h.)
#pragma once

#include <string>

#include "platform/base/number_text.h"

namespace orvo {

// Format x with "%.2f", parse the text back, store as float.
float Round2(double x);

// The tax rounding of a computed tax amount t: format "%.3f"; a third decimal above 4 becomes
// 9; format the value "%.2f" and parse it; with `roundDown`, a third decimal above 4 then
// takes 0.01 off, cutting the tax to whole cents.
float RoundTax(float t, bool roundDown);

}  // namespace orvo
