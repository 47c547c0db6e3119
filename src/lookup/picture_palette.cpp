// The palette rule of the inventory card's picture.
#include "lookup/picture_palette.h"

#include <fstream>

namespace orvo {
namespace {

constexpr std::size_t kFileHeader = 14;
constexpr std::uint32_t kInfoHeader = 40;
constexpr std::size_t kReadChunk = 30000;
constexpr std::uintmax_t kLargestFile = 64u << 20;  // no picture is near this

}  // namespace

std::optional<std::vector<Rgb>> PaletteFromPicture(ByteSpan file) {
  Reader r(file);
  std::uint32_t size = 0, compression = 0, imageSize = 0, xPels = 0, yPels = 0, used = 0;
  std::uint32_t width = 0, height = 0;
  std::uint16_t planes = 0, bitCount = 0;
  // Only the 40-byte info header is accepted. A bitmap with another header size, such as the old
  // 12-byte one, gives no palette.
  if (!r.Skip(kFileHeader) || !r.U32(size) || size != kInfoHeader) return std::nullopt;
  if (!r.U32(width) || !r.U32(height) || !r.U16(planes) || !r.U16(bitCount) ||
      !r.U32(compression) || !r.U32(imageSize) || !r.U32(xPels) || !r.U32(yPels) || !r.U32(used) ||
      !r.Skip(4))
    return std::nullopt;
  std::uint32_t count = used;
  if (count == 0) count = bitCount == 1 ? 2 : bitCount == 4 ? 16 : bitCount == 8 ? 256 : 0;
  std::vector<Rgb> palette;
  if (count != 0) {
    // Dividing the remaining bytes by 4, instead of multiplying a count taken from the file,
    // cannot overflow. A table of 256 colours needs 1024 bytes left. Once this holds, the byte
    // reads below cannot run out, which is why their results are not checked.
    if (count > kMaxPaletteEntries || r.remaining() / 4 < count) return std::nullopt;
    palette.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
      std::uint8_t b = 0, g = 0, red = 0, reserved = 0;
      r.U8(b);
      r.U8(g);
      r.U8(red);
      r.U8(reserved);
      // The file stores blue first and Rgb takes red first, so the order is turned round here.
      palette.push_back({red, g, b});
    }
    return palette;
  }
  if (bitCount != 24) return std::nullopt;
  palette.reserve(256);
  for (int i = 0; i < 256; ++i) {
    // Entry 77, for example: 77 mod 8 = 5 gives red 160, 77 div 8 = 9 and 9 mod 8 = 1 give green
    // 32, 77 div 64 = 1 gives blue 64.
    palette.push_back({static_cast<std::uint8_t>(32 * (i % 8)),
                       static_cast<std::uint8_t>(32 * ((i / 8) % 8)),
                       static_cast<std::uint8_t>(64 * (i / 64))});
  }
  return palette;
}

std::optional<std::vector<Rgb>> PaletteFromPictureFile(const std::filesystem::path& path) {
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec || size > kLargestFile) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  Bytes bytes;
  std::uint8_t chunk[kReadChunk];
  while (in) {
    in.read(reinterpret_cast<char*>(chunk), sizeof chunk);
    // The last read is usually short and puts the stream in a failed state, yet its bytes count,
    // so they are appended before the loop tests the stream again.
    const std::streamsize n = in.gcount();
    if (n <= 0) break;
    bytes.insert(bytes.end(), chunk, chunk + n);
    // Checked again while reading, because the file can grow after its size was taken.
    if (bytes.size() > kLargestFile) return std::nullopt;
  }
  return PaletteFromPicture(bytes);
}

}  // namespace orvo
