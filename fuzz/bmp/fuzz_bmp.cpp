// Feeds arbitrary bytes to the BMP header reader; a result must describe a picture that fits.
#include <cstdint>
#include <cstdlib>

#include "platform/gdi/bmp_header.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  orvo::Result<orvo::BmpInfo> info = orvo::ReadBmpHeader(orvo::ByteSpan(data, size));
  if (info.ok()) {
    if (info->width <= 0 || info->height <= 0 || info->pixelOffset > size) std::abort();
    if (info->bitCount <= 8 && info->palette.size() > (1u << info->bitCount)) std::abort();
  }
  return 0;
}
