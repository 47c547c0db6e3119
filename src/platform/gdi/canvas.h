// The drawing surface every painter of the till uses: the main window (button faces, the
// totals panel), receipts, invoices, the barcode and the log pages. Modelled on the device
// context calls those painters make, so the same paint function draws on a widget, a QImage,
// a printer or a RecordingCanvas.
//
// Coordinates are logical units of the current mapping mode: device pixels with y down
// (kText, the default) or 0.01 mm with y up from the device origin (kHiMetric, used by the
// barcode; points below the top of the page have negative y). Fonts are realised in device
// units whatever the mapping mode. Texts are UTF-8; record text (Windows-1252) is converted
// by the caller.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/base/rgb.h"

namespace orvo {

// GetDeviceCaps indices the painters read.
enum class DeviceCap : std::uint8_t {
  kHorzRes,          // width of the drawable area, device units
  kVertRes,          // height of the drawable area, device units
  kLogPixelsX,       // device units per inch across
  kLogPixelsY,       // device units per inch down
  kPhysicalOffsetX,  // unprintable margin at the left, device units
  kPhysicalOffsetY,  // unprintable margin at the top, device units
  kPhysicalWidth,    // whole page width, device units
  kPhysicalHeight,   // whole page height, device units
  kHorzSize,         // width of the drawable area in millimetres
  kVertSize,         // height of the drawable area in millimetres
  kBitsPixel,        // colour bits per pixel (8 on a palette screen)
};
inline constexpr int kDeviceCapCount = 11;

enum class MapMode : std::uint8_t {
  kText,      // MM_TEXT: one unit = one device unit, y down
  kHiMetric,  // MM_HIMETRIC: one unit = 0.01 mm, y up
};

// Horizontal text alignment; the reference point is always the top of the text.
enum class TextAlign : std::uint8_t {
  kLeft,    // text starts at x
  kRight,   // text ends at x
  kCentre,  // text centred on x
};

struct Point {
  int x = 0, y = 0;
  bool operator==(const Point&) const = default;
};
struct Size {
  int w = 0, h = 0;
  bool operator==(const Size&) const = default;
};
// GDI rectangle: left/top inclusive, right/bottom exclusive.
struct Rect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int width() const { return right - left; }
  int height() const { return bottom - top; }
  bool operator==(const Rect&) const = default;
};

// A logical font as CreateFont takes it. height < 0: character (em) height; height > 0: cell
// height (em + internal leading); 0: the device's default size. width 0: natural width,
// otherwise the average character width. weight 400 regular, 700 bold.
struct FontSpec {
  std::string face = "Arial";  // at most 31 characters are used
  int height = 0;
  int width = 0;
  int escapement = 0;   // tenths of a degree; drawn unrotated
  int orientation = 0;  // tenths of a degree; drawn unrotated
  int weight = 400;
  bool italic = false;
  bool underline = false;
  bool strikeOut = false;
  std::uint8_t charSet = 0;
  std::uint8_t outPrecision = 0;
  std::uint8_t clipPrecision = 0;
  std::uint8_t quality = 0;
  std::uint8_t pitchAndFamily = 0;
  bool operator==(const FontSpec&) const = default;
};

// TEXTMETRIC of the selected font, in logical units.
struct TextMetrics {
  int height = 0;  // tmHeight = ascent + descent
  int ascent = 0;
  int descent = 0;
  int internalLeading = 0;
  int externalLeading = 0;
  int aveCharWidth = 0;
  int maxCharWidth = 0;
  bool operator==(const TextMetrics&) const = default;
};

// Handle of a created font; 0 is no font. kDefaultFont is the device's own font, selected
// when the canvas is made, and is never deleted.
using FontHandle = int;
inline constexpr FontHandle kNoFont = 0;
inline constexpr FontHandle kDefaultFont = 1;

enum class PenStyle : std::uint8_t { kSolid, kDash, kDot, kNull };
struct Pen {
  PenStyle style = PenStyle::kSolid;
  int width = 1;  // logical units; 0 or 1 = one device unit
  Rgb colour{0, 0, 0};
  bool operator==(const Pen&) const = default;
};
enum class BrushStyle : std::uint8_t { kSolid, kNull };
struct Brush {
  BrushStyle style = BrushStyle::kSolid;
  Rgb colour{255, 255, 255};
  bool operator==(const Brush&) const = default;
};

// Stock objects as GetStockObject gives them.
inline constexpr Pen kBlackPen{PenStyle::kSolid, 0, {0, 0, 0}};
inline constexpr Pen kWhitePen{PenStyle::kSolid, 0, {255, 255, 255}};
inline constexpr Pen kNullPen{PenStyle::kNull, 0, {0, 0, 0}};
inline constexpr Brush kWhiteBrush{BrushStyle::kSolid, {255, 255, 255}};
inline constexpr Brush kBlackBrush{BrushStyle::kSolid, {0, 0, 0}};
inline constexpr Brush kGreyBrush{BrushStyle::kSolid, {128, 128, 128}};
inline constexpr Brush kLightGreyBrush{BrushStyle::kSolid, {192, 192, 192}};
inline constexpr Brush kNullBrush{BrushStyle::kNull, {0, 0, 0}};

// How drawTextBox lays text into its rectangle (DrawText flags).
struct TextBoxFormat {
  TextAlign align = TextAlign::kLeft;
  bool wordBreak =
      true;          // break lines at blanks to fit the width; explicit line breaks always break
  bool clip = true;  // nothing is drawn outside the rectangle
};

class Canvas {
 public:
  virtual ~Canvas() = default;

  virtual int deviceCaps(DeviceCap cap) const = 0;

  // Mapping mode; returns the previous one.
  virtual MapMode setMapMode(MapMode mode) = 0;
  virtual MapMode mapMode() const = 0;
  // DPtoLP / LPtoDP in the current mode.
  virtual Point deviceToLogical(Point device) const = 0;
  virtual Point logicalToDevice(Point logical) const = 0;

  // Fonts. createFont returns kNoFont when the font cannot be made. selectFont returns the
  // previously selected font (kNoFont when `font` is unknown, and nothing changes).
  // Deleting the selected font or kDefaultFont is refused (returns false).
  virtual FontHandle createFont(const FontSpec& desc) = 0;
  virtual FontHandle selectFont(FontHandle font) = 0;
  virtual bool deleteFont(FontHandle font) = 0;
  virtual FontHandle selectedFont() const = 0;
  virtual FontSpec fontSpec(FontHandle font) const = 0;  // kDefaultFont gives the device's own
  virtual TextMetrics textMetrics() const = 0;           // of the selected font
  virtual int textWidth(std::string_view text) const = 0;

  // Text state; each setter returns the previous value.
  virtual TextAlign setTextAlign(TextAlign align) = 0;
  virtual Rgb setTextColour(Rgb colour) = 0;
  virtual Rgb setBackgroundColour(Rgb colour) = 0;
  virtual bool setTransparent(bool transparent) = 0;  // background mode TRANSPARENT / OPAQUE

  // One line at (x, y) in the current alignment, top reference.
  virtual void textOut(int x, int y, std::string_view text) = 0;
  // Text laid into a box; returns the height of the laid-out text (all lines, also those
  // clipped away), in logical units.
  virtual int drawTextBox(const Rect& box, std::string_view text, const TextBoxFormat& format) = 0;

  // Drawing tools; each setter returns the previous one.
  virtual Pen setPen(const Pen& pen) = 0;
  virtual Brush setBrush(const Brush& brush) = 0;

  // Shapes are outlined with the pen and filled with the brush.
  virtual void rectangle(const Rect& r) = 0;
  virtual void roundRect(const Rect& r, int cornerWidth, int cornerHeight) = 0;
  virtual void fillRect(const Rect& r, Rgb colour) = 0;  // no outline, no brush change
  virtual void moveTo(int x, int y) = 0;
  virtual void lineTo(int x, int y) = 0;  // draws with the pen, then moves there

  // Bitmaps: `source` is a file path (BMP, or any format the canvas reads) or, when it starts
  // with ':', a compiled-in resource (":/bitmaps/panel_empty.png"). A source that cannot be
  // loaded draws nothing and returns false.
  virtual std::optional<Size> bitmapSize(std::string_view source) = 0;
  virtual bool drawBitmap(std::string_view source, const Rect& dest) = 0;  // stretched
  // As drawBitmap, leaving the pixels of colour `transparent` undrawn.
  virtual bool drawBitmapKeyed(std::string_view source, const Rect& dest, Rgb transparent) = 0;

  // Selects and realizes a logical palette for what follows; only a palette screen (8 bits
  // per pixel) has any use for it, the others ignore it.
  virtual void selectPalette(std::span<const Rgb> /*entries*/) {}
};

// Selects a font for one scope and puts the previous one back.
class ScopedFont {
 public:
  ScopedFont(Canvas& c, FontHandle font) : c_(c), previous_(c.selectFont(font)) {}
  ~ScopedFont() {
    if (previous_ != kNoFont) c_.selectFont(previous_);
  }
  ScopedFont(const ScopedFont&) = delete;
  ScopedFont& operator=(const ScopedFont&) = delete;

 private:
  Canvas& c_;
  FontHandle previous_;
};

}  // namespace orvo
