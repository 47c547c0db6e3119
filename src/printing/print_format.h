// printf-style formatting into a std::string, for the printed texts.
#pragma once

#include <string>

namespace orvo {

std::string Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// a * b / c rounded to the nearest integer, as font heights are computed from the resolution.
int MulDiv(int a, int b, int c);

}  // namespace orvo
