// Builds small BMP file images for tests.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/base/coding.h"

namespace orvo::test {

// Describes a small BMP picture, which MakeBmp turns into a complete file in memory: file header,
// 12- or 40-byte info header, colour table and pixels. The defaults give a 4 by 2 picture with 24
// bits per pixel, and a test changes only the fields it is about.
struct BmpSpec {
  int width = 4, height = 2, bitCount = 24;
  std::uint32_t compression = 0;
  std::uint32_t coloursUsed = 0;  // 0 = all 2^bitCount for palette pictures
  bool core = false;              // 12-byte header
  std::uint16_t planes = 1;
};

inline Bytes MakeBmp(const BmpSpec& s) {
  const std::uint32_t colours =
      s.bitCount <= 8 ? (s.coloursUsed ? s.coloursUsed : (1u << s.bitCount)) : s.coloursUsed;
  const std::uint32_t entry = s.core ? 3 : 4;
  const std::uint32_t dib = s.core ? 12 : 40;
  const int rows = s.height < 0 ? -s.height : s.height;
  // Rows are padded to a multiple of 4 bytes: 4 pixels of 24 bits are 96 bits, so 12 bytes; 5
  // pixels are 120 bits, so 16 and not 15.
  const std::uint32_t stride = ((static_cast<std::uint32_t>(s.width) * s.bitCount + 31) / 32) * 4;
  const std::uint32_t pixels = stride * static_cast<std::uint32_t>(rows);
  // The defaults give 14 + 40 + 0 = 54, and a file of 54 + 24 = 78 bytes.
  const std::uint32_t offset = 14 + dib + colours * entry;
  Bytes b;
  PutU8(b, 'B');
  PutU8(b, 'M');
  PutU32(b, offset + pixels);
  PutU32(b, 0);
  PutU32(b, offset);
  PutU32(b, dib);
  if (s.core) {
    PutU16(b, static_cast<std::uint16_t>(s.width));
    PutU16(b, static_cast<std::uint16_t>(s.height));
    PutU16(b, s.planes);
    PutU16(b, static_cast<std::uint16_t>(s.bitCount));
  } else {
    PutU32(b, static_cast<std::uint32_t>(s.width));
    // A negative height, which marks rows stored top down, is written as it is; only the size
    // calculation uses its absolute value.
    PutU32(b, static_cast<std::uint32_t>(s.height));
    PutU16(b, s.planes);
    PutU16(b, static_cast<std::uint16_t>(s.bitCount));
    PutU32(b, s.compression);
    PutU32(b, pixels);
    PutU32(b, 2835);
    PutU32(b, 2835);
    PutU32(b, s.coloursUsed);
    PutU32(b, 0);
  }
  for (std::uint32_t i = 0; i < colours; ++i) {
    PutU8(b, static_cast<std::uint8_t>(i));      // blue
    // The casts keep the low byte, so entry 200 has green 400 - 256 = 144.
    PutU8(b, static_cast<std::uint8_t>(i * 2));  // green
    PutU8(b, static_cast<std::uint8_t>(i * 3));  // red
    if (!s.core) PutU8(b, 0);
  }
  PutZeros(b, pixels);
  return b;
}

}  // namespace orvo::test
