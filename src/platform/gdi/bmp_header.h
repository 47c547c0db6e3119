// Our own reader of BMP file headers: picture size, bit count, compression and palette, with
// every field checked before it is used. The pixels themselves are left to the canvas.
//
// File grammar (little-endian):
//   file    = "BM" u32 fileSize u32 reserved u32 pixelOffset dib palette ... pixels
//   dib     = u32 size(12) u16 width u16 height u16 planes(1) u16 bitCount          core
//           | u32 size(40|52|56|108|124) i32 width i32 height u16 planes(1) u16 bitCount
//             u32 compression u32 imageSize i32 xPelsPerMeter i32 yPelsPerMeter
//             u32 coloursUsed u32 coloursImportant [masks] [rest of the header]
//   palette = coloursUsed x (b g r [reserved])   3 bytes each after a core header, else 4
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "platform/base/coding.h"
#include "platform/base/rgb.h"
#include "platform/base/status.h"

namespace orvo {

enum class BmpCompression : std::uint32_t {
  kRgb = 0,
  kRle8 = 1,
  kRle4 = 2,
  kBitfields = 3,
  kAlphaBitfields = 6,
};

struct BmpInfo {
  int width = 0;
  int height = 0;        // always positive; see topDown
  bool topDown = false;  // rows stored from the top (negative height in the file)
  int bitCount = 0;      // 1, 4, 8, 16, 24 or 32
  BmpCompression compression = BmpCompression::kRgb;
  std::uint32_t headerSize = 0;   // size of the DIB header
  std::uint32_t pixelOffset = 0;  // where the pixels start in the file
  std::uint32_t rowStride = 0;    // bytes per stored row (uncompressed pictures)
  std::vector<Rgb> palette;
};

// Largest picture we accept, either side; far above any logo or stock picture.
inline constexpr int kBmpMaxSide = 16384;
// Largest file read from disk.
inline constexpr std::uintmax_t kBmpMaxFileBytes = 64u << 20;

// Reads and checks the headers of a whole BMP file image.
Result<BmpInfo> ReadBmpHeader(ByteSpan file);
// Reads the file (at most kBmpMaxFileBytes) and checks its headers.
Result<BmpInfo> ReadBmpFile(const std::filesystem::path& path);

}  // namespace orvo
