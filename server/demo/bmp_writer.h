// Small 24-bit BMP pictures for the demo shop: a coloured tile with a border, a shape and a
// short label in a built-in 5x7 font.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orvo {

struct Rgb24 {
  std::uint8_t r, g, b;
};

class Picture {
 public:
  Picture(int width, int height, Rgb24 background);
  void fill(int x, int y, int w, int h, Rgb24 c);
  void disc(int cx, int cy, int radius, Rgb24 c);
  // Upper-case letters, digits, space and a few signs; `scale` enlarges each dot.
  void text(int x, int y, const std::string& s, int scale, Rgb24 c);
  static int textWidth(const std::string& s, int scale) {
    return static_cast<int>(s.size()) * 6 * scale - scale;
  }
  // The BMP file: BITMAPFILEHEADER, BITMAPINFOHEADER, bottom-up rows padded to 4 bytes.
  std::vector<std::uint8_t> bmp() const;
  int width() const { return w_; }
  int height() const { return h_; }

 private:
  void set(int x, int y, Rgb24 c);
  int w_, h_;
  std::vector<Rgb24> px_;
};

}  // namespace orvo
