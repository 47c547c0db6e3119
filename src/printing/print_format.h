// Arithmetic of the printed pages. (Texts with numbers: platform/base/number_text.h, CFormat.)
#pragma once

namespace orvo {

// a * b / c rounded to the nearest integer, as font heights are computed from the resolution.
int MulDiv(int a, int b, int c);

}  // namespace orvo
