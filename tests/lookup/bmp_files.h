// Tiny BMP files for the picture tests: a 24-bit picture, an 8-bit one with its colour table,
// and the same with fields that lie.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/base/coding.h"

namespace orvo::testing {

// width x height pixels of `bits` per pixel (8 or 24; 16 for a picture without a palette),
// `colours` table entries (b, g, r, 0 = entry i, 2i, 3i), coloursUsed as given.
inline Bytes MakeBmp(int width, int height, int bits, std::uint32_t coloursUsed, int colours,
                     std::uint32_t infoSize = 40) {
  const std::uint32_t stride = ((width * bits + 31) / 32) * 4;
  const std::uint32_t table = 4u * static_cast<std::uint32_t>(colours);
  const std::uint32_t offset = 14 + 40 + table;
  Bytes b;
  PutU8(b, 'B');
  PutU8(b, 'M');
  PutU32(b, offset + stride * height);
  PutU32(b, 0);
  PutU32(b, offset);
  PutU32(b, infoSize);
  PutU32(b, static_cast<std::uint32_t>(width));
  PutU32(b, static_cast<std::uint32_t>(height));
  PutU16(b, 1);
  PutU16(b, static_cast<std::uint16_t>(bits));
  PutU32(b, bits == 16 ? 3 : 0);  // 16 bits: bit fields
  PutU32(b, stride * height);
  PutU32(b, 2835);
  PutU32(b, 2835);
  PutU32(b, coloursUsed);
  PutU32(b, 0);
  for (int i = 0; i < colours; ++i) {
    PutU8(b, static_cast<std::uint8_t>(i));
    PutU8(b, static_cast<std::uint8_t>(2 * i));
    PutU8(b, static_cast<std::uint8_t>(3 * i));
    PutU8(b, 0);
  }
  if (bits == 16) {  // the three masks of BI_BITFIELDS come after the header
    b.resize(14 + 40);
    PutU32(b, 0xF800);
    PutU32(b, 0x07E0);
    PutU32(b, 0x001F);
    StoreU32(b.data() + 10, static_cast<std::uint32_t>(b.size()));
  }
  PutZeros(b, stride * height);
  return b;
}

inline void WriteFile(const std::filesystem::path& p, const Bytes& b) {
  std::ofstream out(p, std::ios::binary);
  out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

}  // namespace orvo::testing
