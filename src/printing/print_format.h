// printf-style formatting into a std::string, for the printed texts.
#pragma once

#include <string>

namespace orvo {

std::string Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace orvo
