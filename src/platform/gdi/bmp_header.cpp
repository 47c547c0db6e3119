// BMP header reader: every length, count and offset is checked against the file first.
#include "platform/gdi/bmp_header.h"

#include <fstream>
#include <iterator>

namespace orvo {
namespace {

constexpr std::uint32_t kCoreHeaderSize = 12;
constexpr std::uint32_t kInfoHeaderSize = 40;

Status Bad(const char* what) { return Status::Corrupt(std::string("BMP: ") + what); }

// Sizes admitted here are all at least kInfoHeaderSize, which the subtraction in ReadBmpHeader
// relies on.
bool KnownInfoSize(std::uint32_t s) {
  return s == 40 || s == 52 || s == 56 || s == 108 || s == 124;
}

bool KnownBitCount(int b) { return b == 1 || b == 4 || b == 8 || b == 16 || b == 24 || b == 32; }

}  // namespace

Result<BmpInfo> ReadBmpHeader(ByteSpan file) {
  Reader r(file);
  std::uint8_t b0 = 0, b1 = 0;
  std::uint32_t fileSize = 0, reserved = 0, pixelOffset = 0, dibSize = 0;
  if (!r.U8(b0) || !r.U8(b1) || b0 != 'B' || b1 != 'M') return Bad("not a bitmap file");
  if (!r.U32(fileSize) || !r.U32(reserved) || !r.U32(pixelOffset)) return Bad("short file header");
  if (!r.U32(dibSize)) return Bad("short bitmap header");
  // The size field of many writers is wrong; only the bytes actually present count.

  BmpInfo info;
  info.headerSize = dibSize;
  info.pixelOffset = pixelOffset;
  std::uint32_t coloursUsed = 0;
  std::uint32_t masksSize = 0;
  std::uint32_t paletteEntrySize = 4;
  std::int64_t width = 0, height = 0;
  std::uint16_t planes = 0, bitCount = 0;

  if (dibSize == kCoreHeaderSize) {
    std::uint16_t w = 0, h = 0;
    if (!r.U16(w) || !r.U16(h) || !r.U16(planes) || !r.U16(bitCount))
      return Bad("short core header");
    // Core sizes are unsigned 16-bit values, so such a picture cannot be top-down. coloursUsed
    // stays 0 because this header has no such field, which later gives a full palette up to 8
    // bits.
    width = w;
    height = h;
    paletteEntrySize = 3;
  } else if (KnownInfoSize(dibSize)) {
    std::uint32_t w = 0, h = 0, compression = 0, imageSize = 0, xppm = 0, yppm = 0, important = 0;
    if (!r.U32(w) || !r.U32(h) || !r.U16(planes) || !r.U16(bitCount) || !r.U32(compression) ||
        !r.U32(imageSize) || !r.U32(xppm) || !r.U32(yppm) || !r.U32(coloursUsed) ||
        !r.U32(important))
      return Bad("short info header");
    // The fields are read unsigned and reinterpreted as signed: 0xFFFFFFFF becomes -1. Holding
    // them in 64 bits lets even the smallest 32-bit height be negated without overflow.
    width = static_cast<std::int32_t>(w);
    height = static_cast<std::int32_t>(h);
    switch (compression) {
      case 0:
      case 1:
      case 2:
      case 3:
      case 6:
        break;
      default:
        return Bad("unsupported compression");
    }
    info.compression = static_cast<BmpCompression>(compression);
    // A plain 40-byte header is followed by the colour masks when it says bit fields.
    if (dibSize == kInfoHeaderSize && info.compression == BmpCompression::kBitfields)
      masksSize = 12;
    if (dibSize == kInfoHeaderSize && info.compression == BmpCompression::kAlphaBitfields)
      masksSize = 16;
    // Cannot wrap, since each accepted size is 40 or more. A 124-byte header skips 84 bytes here;
    // masks inside a longer header are passed the same way, so masksSize stays 0 for it.
    if (!r.Skip(dibSize - kInfoHeaderSize)) return Bad("short info header");
  } else {
    return Bad("unknown header size");
  }

  if (planes != 1) return Bad("planes must be 1");
  if (!KnownBitCount(bitCount)) return Bad("unsupported bit count");
  info.bitCount = bitCount;
  // The sign only carries the row order, so it moves into topDown before the range checks: -600
  // becomes height 600 with topDown set.
  if (height < 0) {
    info.topDown = true;
    height = -height;
  }
  if (width <= 0 || height <= 0) return Bad("empty picture");
  // This bound also makes the casts to int lossless and keeps the stride within 32 bits: 16384
  // pixels at 32 bits are 65536 bytes a row.
  if (width > kBmpMaxSide || height > kBmpMaxSide) return Bad("picture too large");
  info.width = static_cast<int>(width);
  info.height = static_cast<int>(height);

  switch (info.compression) {
    case BmpCompression::kRgb:
      break;
    case BmpCompression::kRle8:
      if (bitCount != 8 || info.topDown) return Bad("RLE8 needs 8 bits, bottom-up");
      break;
    case BmpCompression::kRle4:
      if (bitCount != 4 || info.topDown) return Bad("RLE4 needs 4 bits, bottom-up");
      break;
    case BmpCompression::kBitfields:
    case BmpCompression::kAlphaBitfields:
      if (bitCount != 16 && bitCount != 32) return Bad("bit fields need 16 or 32 bits");
      break;
  }
  if (!r.Skip(masksSize)) return Bad("short colour masks");

  // Palette: required up to 8 bits (all 2^n entries unless fewer are declared), optional above.
  const std::uint32_t maxColours = bitCount <= 8 ? (1u << bitCount) : 256u;
  // With 0 declared, an 8-bit picture gets 256 entries and a 24-bit one gets none. A 4-bit picture
  // that declares 20 is refused, because its pixels can index only 16.
  std::uint32_t colours = coloursUsed;
  if (colours == 0 && bitCount <= 8) colours = maxColours;
  if (colours > maxColours) return Bad("too many palette entries");
  // Dividing what remains avoids a product that could overflow. Once this passes, the loop's reads
  // have their bytes, which is why their results are not tested.
  if (r.remaining() / paletteEntrySize < colours) return Bad("short palette");
  info.palette.reserve(colours);
  for (std::uint32_t i = 0; i < colours; ++i) {
    std::uint8_t bl = 0, g = 0, rd = 0, pad = 0;
    r.U8(bl);
    r.U8(g);
    r.U8(rd);
    if (paletteEntrySize == 4) r.U8(pad);
    // The file stores blue first, while Rgb is filled red first.
    info.palette.push_back({rd, g, bl});
  }

  const std::size_t headersEnd = r.position();
  // A gap between the palette and the pixels is accepted; only an offset that falls inside the
  // headers or past the end of the file is refused.
  if (pixelOffset < headersEnd) return Bad("pixels overlap the headers");
  if (pixelOffset > file.size()) return Bad("pixel offset beyond the file");

  const std::uint64_t rowBits = static_cast<std::uint64_t>(info.width) * bitCount;
  // Rows are padded to whole 4-byte units. At 24 bits, 5 pixels are 120 bits: (120 + 31) / 32 = 4
  // units, so 16 bytes for 15 bytes of colour.
  info.rowStride = static_cast<std::uint32_t>(((rowBits + 31) / 32) * 4);
  // Run-length data has no fixed row size, so its length cannot be predicted from the stride and
  // is not checked here.
  if (info.compression != BmpCompression::kRle8 && info.compression != BmpCompression::kRle4) {
    const std::uint64_t need = static_cast<std::uint64_t>(info.rowStride) * info.height;
    // The offset was checked against the file size above, so this subtraction cannot wrap.
    if (file.size() - pixelOffset < need) return Bad("short pixel data");
  }
  return info;
}

Result<BmpInfo> ReadBmpFile(const std::filesystem::path& path) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) return Status::NotFound("BMP: cannot open " + path.string());
  // Tested before the buffer is allocated, so an oversized file costs no memory.
  if (size > kBmpMaxFileBytes) return Bad("file too large");
  std::ifstream in(path, std::ios::binary);
  if (!in) return Status::NotFound("BMP: cannot open " + path.string());
  Bytes data(static_cast<std::size_t>(size));
  // An empty file skips the read and is then refused by ReadBmpHeader as not a bitmap.
  if (size && !in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(size)))
    return Status::IoError("BMP: cannot read " + path.string());
  return ReadBmpHeader(data);
}

}  // namespace orvo
