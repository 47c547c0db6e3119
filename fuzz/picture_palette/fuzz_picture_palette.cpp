// Feeds arbitrary bytes to the inventory card's palette rule; a palette must come from a
// colour table the file holds, or be the 256-colour cube.
#include <cstdint>
#include <cstdlib>

#include "lookup/picture_palette.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto palette = orvo::PaletteFromPicture(orvo::ByteSpan(data, size));
  if (palette) {
    const std::size_t n = palette->size();
    if (n == 0 || n > orvo::kMaxPaletteEntries) std::abort();
    if (n != 256 && 14 + 40 + 4 * n > size) std::abort();
  }
  return 0;
}
