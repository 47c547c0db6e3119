// A record image with its runs of zero bytes squeezed out, for storing: the catalogue's Item
// records are mostly NUL padding (1874 bytes, about a tenth of them in use).
// Form: pairs of (u16 literal count, the literal bytes, u16 zero count), little-endian, until
// the end; the pairs must give back exactly the image's size.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace orvo {

std::vector<std::uint8_t> SqueezeZeros(std::span<const std::uint8_t> image);
// False (and `image` unspecified) when `packed` is not a squeezed image of exactly its size.
bool UnsqueezeZeros(std::span<const std::uint8_t> packed, std::span<std::uint8_t> image);

}  // namespace orvo
