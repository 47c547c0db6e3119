/*
 * Packs a byte image into pairs of literal bytes and a zero count, and unpacks it again into a
 * buffer whose size the caller must already know, as the packed form does not hold it.
 */
#include "offline/zero_runs.h"

#include <algorithm>
#include <cstring>

namespace orvo {
namespace {

constexpr std::size_t kMaxRun = 0xFFFF;

void PutCount(std::vector<std::uint8_t>& out, std::size_t n) {
  out.push_back(static_cast<std::uint8_t>(n & 0xFF));
  out.push_back(static_cast<std::uint8_t>(n >> 8));
}

}  // namespace

std::vector<std::uint8_t> SqueezeZeros(std::span<const std::uint8_t> image) {
  std::vector<std::uint8_t> out;
  std::size_t i = 0;
  while (i < image.size()) {
    std::size_t lit = i;
    // A literal run goes on over zero runs shorter than the four bytes a new pair costs.
    std::size_t end = i;
    // For 5 0 0 7 and five zeros, the two zeros stay literal: 4 literals, then 5 zeros, 8 bytes in
    // all. Zeros that reach the end of the image stop the run however few they are, since this
    // pair's own zero count holds them.
    while (end < image.size() && end - i < kMaxRun) {
      if (image[end] != 0) {
        ++end;
        continue;
      }
      std::size_t z = end;
      while (z < image.size() && image[z] == 0 && z - end < 4) ++z;
      if (z - end >= 4 || z == image.size()) break;
      end = std::min(z, i + kMaxRun);
    }
    PutCount(out, end - lit);
    out.insert(out.end(), image.begin() + static_cast<std::ptrdiff_t>(lit),
               image.begin() + static_cast<std::ptrdiff_t>(end));
    std::size_t z = end;
    while (z < image.size() && image[z] == 0 && z - end < kMaxRun) ++z;
    PutCount(out, z - end);
    i = z;
  }
  return out;
}

bool UnsqueezeZeros(std::span<const std::uint8_t> packed, std::span<std::uint8_t> image) {
  std::size_t at = 0, out = 0;
  auto count = [&](std::size_t& n) {
    if (packed.size() - at < 2) return false;
    n = packed[at] | static_cast<std::size_t>(packed[at + 1]) << 8;
    at += 2;
    return true;
  };
  while (at < packed.size()) {
    std::size_t lit = 0, zeros = 0;
    // Subtracting what is used, rather than adding the count, keeps the comparison from
    // overflowing.
    if (!count(lit) || packed.size() - at < lit || image.size() - out < lit) return false;
    if (lit) std::memcpy(image.data() + out, packed.data() + at, lit);
    at += lit;
    out += lit;
    if (!count(zeros) || image.size() - out < zeros) return false;
    if (zeros) std::memset(image.data() + out, 0, zeros);
    out += zeros;
  }
  return out == image.size();
}

}  // namespace orvo
