// A colour as the terminal names them: red, green and blue, 0..255 each.
#pragma once

#include <cstdint>

namespace orvo {

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

}  // namespace orvo
