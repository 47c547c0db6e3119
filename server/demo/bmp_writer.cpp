// BMP encoding and a 5x7 dot font.
#include "demo/bmp_writer.h"

#include <cstring>

#include "platform/base/coding.h"

namespace orvo {
namespace {

// Draws into a grid of 24-bit pixels in memory and encodes it as an uncompressed BMP file. Every
// drawing method ends in set, which drops points outside the picture, so shapes and labels may run
// over the edges. Text is painted dot by dot from a built-in font, each dot as a filled square.
// Encoding only reads the grid, so a picture can be drawn on further afterwards.
struct Glyph {
  char ch;
  std::uint8_t rows[7];  // five bits per row, bit 4 = leftmost dot
};

constexpr Glyph kFont[] = {
    {'A', {14, 17, 17, 31, 17, 17, 17}}, {'B', {30, 17, 17, 30, 17, 17, 30}},
    {'C', {14, 17, 16, 16, 16, 17, 14}}, {'D', {30, 17, 17, 17, 17, 17, 30}},
    {'E', {31, 16, 16, 30, 16, 16, 31}}, {'F', {31, 16, 16, 30, 16, 16, 16}},
    {'G', {14, 17, 16, 23, 17, 17, 15}}, {'H', {17, 17, 17, 31, 17, 17, 17}},
    {'I', {14, 4, 4, 4, 4, 4, 14}},      {'J', {7, 2, 2, 2, 2, 18, 12}},
    {'K', {17, 18, 20, 24, 20, 18, 17}}, {'L', {16, 16, 16, 16, 16, 16, 31}},
    {'M', {17, 27, 21, 21, 17, 17, 17}}, {'N', {17, 17, 25, 21, 19, 17, 17}},
    {'O', {14, 17, 17, 17, 17, 17, 14}}, {'P', {30, 17, 17, 30, 16, 16, 16}},
    {'Q', {14, 17, 17, 17, 21, 18, 13}}, {'R', {30, 17, 17, 30, 20, 18, 17}},
    {'S', {15, 16, 16, 14, 1, 1, 30}},   {'T', {31, 4, 4, 4, 4, 4, 4}},
    {'U', {17, 17, 17, 17, 17, 17, 14}}, {'V', {17, 17, 17, 17, 17, 10, 4}},
    {'W', {17, 17, 17, 21, 21, 21, 10}}, {'X', {17, 17, 10, 4, 10, 17, 17}},
    {'Y', {17, 17, 10, 4, 4, 4, 4}},     {'Z', {31, 1, 2, 4, 8, 16, 31}},
    {'0', {14, 17, 19, 21, 25, 17, 14}}, {'1', {4, 12, 4, 4, 4, 4, 14}},
    {'2', {14, 17, 1, 2, 4, 8, 31}},     {'3', {31, 2, 4, 2, 1, 17, 14}},
    {'4', {2, 6, 10, 18, 31, 2, 2}},     {'5', {31, 16, 30, 1, 1, 17, 14}},
    {'6', {6, 8, 16, 30, 17, 17, 14}},   {'7', {31, 1, 2, 4, 8, 8, 8}},
    {'8', {14, 17, 17, 14, 17, 17, 14}}, {'9', {14, 17, 17, 15, 1, 2, 12}},
    {'-', {0, 0, 0, 31, 0, 0, 0}},       {'.', {0, 0, 0, 0, 0, 12, 12}},
    {'/', {1, 1, 2, 4, 8, 16, 16}},      {'&', {12, 18, 20, 8, 21, 18, 13}},
};

// Lower case is folded to upper first ('a' is 97, 'A' is 65). Null means the font has no such
// character; the space is one of these, and text leaves a gap for it.
const Glyph* Find(char ch) {
  if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 32);
  for (const Glyph& g : kFont) {
    if (g.ch == ch) return &g;
  }
  return nullptr;
}

}  // namespace

// The pixels lie row by row from the top. The product is worked out in int, so it must fit one.
Picture::Picture(int width, int height, Rgb24 background)
    : w_(width), h_(height), px_(static_cast<std::size_t>(width * height), background) {}

void Picture::set(int x, int y, Rgb24 c) {
  // The test on x matters even inside the grid: at width 10, the point (10, 0) would give index
  // 10, the first pixel of the next row.
  if (x >= 0 && y >= 0 && x < w_ && y < h_) px_[static_cast<std::size_t>(y * w_ + x)] = c;
}

void Picture::fill(int x, int y, int w, int h, Rgb24 c) {
  for (int j = y; j < y + h; ++j) {
    for (int i = x; i < x + w; ++i) set(i, j, c);
  }
}

void Picture::disc(int cx, int cy, int radius, Rgb24 c) {
  for (int j = -radius; j <= radius; ++j) {
    for (int i = -radius; i <= radius; ++i) {
      // Comparing squares avoids a root. At radius 2, the offset (2, 0) is in with 4 <= 4, and (2,
      // 1) is out with 5.
      if (i * i + j * j <= radius * radius) set(cx + i, cy + j, c);
    }
  }
}

void Picture::text(int x, int y, const std::string& s, int scale, Rgb24 c) {
  for (char ch : s) {
    if (const Glyph* g = Find(ch)) {
      for (int row = 0; row < 7; ++row) {
        for (int col = 0; col < 5; ++col) {
          // Column 0 tests bit 4 and column 4 tests bit 0.
          if (g->rows[row] & (16 >> col)) fill(x + col * scale, y + row * scale, scale, scale, c);
        }
      }
    }
    // Five dots of glyph and one of space, also for characters without a glyph, in step with
    // textWidth.
    x += 6 * scale;
  }
}

std::vector<std::uint8_t> Picture::bmp() const {
  // Rounds up to a multiple of 4: a width of 5 needs 15 bytes and gets 16, so one zero byte ends
  // each row.
  const std::uint32_t rowBytes = (static_cast<std::uint32_t>(w_) * 3 + 3) & ~3u;
  const std::uint32_t imageBytes = rowBytes * static_cast<std::uint32_t>(h_);
  Bytes out;
  out.reserve(54 + imageBytes);
  out.push_back('B');
  out.push_back('M');
  PutU32(out, 54 + imageBytes);
  PutU32(out, 0);
  // The pixels start right after the two headers, 14 and 40 bytes long.
  PutU32(out, 54);
  PutU32(out, 40);
  PutU32(out, static_cast<std::uint32_t>(w_));
  PutU32(out, static_cast<std::uint32_t>(h_));
  PutU16(out, 1);
  PutU16(out, 24);
  PutU32(out, 0);  // BI_RGB
  PutU32(out, imageBytes);
  PutU32(out, 2835);  // 72 dpi
  PutU32(out, 2835);
  PutU32(out, 0);
  PutU32(out, 0);
  // A positive height in the header means bottom-up rows, so the last row is written first.
  for (int y = h_ - 1; y >= 0; --y) {
    for (int x = 0; x < w_; ++x) {
      const Rgb24 c = px_[static_cast<std::size_t>(y * w_ + x)];
      // BMP stores blue first.
      out.push_back(c.b);
      out.push_back(c.g);
      out.push_back(c.r);
    }
    PutZeros(out, rowBytes - static_cast<std::uint32_t>(w_) * 3);
  }
  return out;
}

}  // namespace orvo
