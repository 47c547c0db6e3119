// A Canvas that draws nothing and records every drawing call with its resolved coordinates,
// font, colours and tools, so tests can check exact positions. Device caps are settable and
// text metrics follow a fixed rule (below), so every measurement is deterministic.
//
// Metrics rule, in device units, for a font of height h and width w:
//   cell = h > 0 ? h : h < 0 ? -h + (-h) / 4 : defaultCellHeight
//   ascent = cell - cell / 5, descent = cell / 5, internalLeading = h < 0 ? (-h) / 4 : cell / 5
//   externalLeading = cell / 8, aveCharWidth = w > 0 ? w : max(1, 2 * cell / 5),
//   maxCharWidth = 2 * aveCharWidth, text width = aveCharWidth x code points.
#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gdi/canvas.h"

namespace orvo {

struct DrawOp {
  enum class Kind : std::uint8_t {
    kText,
    kTextBox,
    kRectangle,
    kRoundRect,
    kFillRect,
    kLine,
    kBitmap
  };
  Kind kind = Kind::kText;

  std::string text;  // text, text-box text, or bitmap source
  Point at;          // text: reference point; line: start (logical)
  Point to;          // line: end (logical)
  Rect rect;         // shape, text box or bitmap destination (logical)
  Rect device;       // what is covered on the device: text bounds, shape, box, line box
  int cornerWidth = 0, cornerHeight = 0;

  // State in force when the call was made.
  TextAlign align = TextAlign::kLeft;
  Rgb textColour;
  Rgb backgroundColour;
  bool transparent = false;
  FontSpec font;
  Pen pen;
  Brush brush;
  Rgb fill;  // fillRect colour
  MapMode mode = MapMode::kText;

  std::vector<std::string> lines;  // text box: the laid-out lines
  int visibleLines = 0;            // text box: lines whose top lies inside the box
  int textHeight = 0;              // text box: returned height
  std::optional<Rgb> transparentKey;
  bool loaded = false;  // bitmap: the source could be loaded
};

class RecordingCanvas : public Canvas {
 public:
  // A 96-dpi screen of 1024 x 712 pixels.
  RecordingCanvas();

  void setDeviceCap(DeviceCap cap, int value) { caps_[static_cast<int>(cap)] = value; }
  // An A4 page at `dpi` with a margin of 1/6 inch on every side, as printers report it.
  void usePrinterPage(int dpi);
  void setDefaultCellHeight(int h) { defaultCell_ = h; }
  // Size reported for a resource (":/...") source; files are measured from their BMP header.
  void setResourceSize(std::string name, Size size) { resources_[std::move(name)] = size; }
  // Makes createFont fail, as a printer driver without the face may.
  void failFontCreation(bool fail) { failFonts_ = fail; }

  const std::vector<DrawOp>& ops() const { return ops_; }
  void clear() { ops_.clear(); }
  std::vector<const DrawOp*> texts() const;             // kText ops in order
  const DrawOp* findText(std::string_view text) const;  // first kText with this text
  std::vector<const DrawOp*> ofKind(DrawOp::Kind kind) const;
  int liveFonts() const { return static_cast<int>(fonts_.size()) - 1; }  // created, not deleted

  // Canvas
  int deviceCaps(DeviceCap cap) const override { return caps_[static_cast<int>(cap)]; }
  MapMode setMapMode(MapMode mode) override;
  MapMode mapMode() const override { return mode_; }
  Point deviceToLogical(Point device) const override;
  Point logicalToDevice(Point logical) const override;
  FontHandle createFont(const FontSpec& desc) override;
  FontHandle selectFont(FontHandle font) override;
  bool deleteFont(FontHandle font) override;
  FontHandle selectedFont() const override { return selected_; }
  FontSpec fontSpec(FontHandle font) const override;
  TextMetrics textMetrics() const override;
  int textWidth(std::string_view text) const override;
  TextAlign setTextAlign(TextAlign align) override;
  Rgb setTextColour(Rgb colour) override;
  Rgb setBackgroundColour(Rgb colour) override;
  bool setTransparent(bool transparent) override;
  void textOut(int x, int y, std::string_view text) override;
  int drawTextBox(const Rect& box, std::string_view text, const TextBoxFormat& format) override;
  Pen setPen(const Pen& pen) override;
  Brush setBrush(const Brush& brush) override;
  void rectangle(const Rect& r) override;
  void roundRect(const Rect& r, int cornerWidth, int cornerHeight) override;
  void fillRect(const Rect& r, Rgb colour) override;
  void moveTo(int x, int y) override;
  void lineTo(int x, int y) override;
  std::optional<Size> bitmapSize(std::string_view source) override;
  bool drawBitmap(std::string_view source, const Rect& dest) override;
  bool drawBitmapKeyed(std::string_view source, const Rect& dest, Rgb transparent) override;
  void selectPalette(std::span<const Rgb> entries) override {
    palette_.assign(entries.begin(), entries.end());
    ++paletteSelections_;
  }
  // The palette selected last and how often one was selected.
  const std::vector<Rgb>& palette() const { return palette_; }
  int paletteSelections() const { return paletteSelections_; }

 private:
  TextMetrics deviceMetrics() const;  // of the selected font, device units
  int deviceTextWidth(std::string_view text) const;
  DrawOp op(DrawOp::Kind kind) const;  // a new op carrying the current state
  Rect toDevice(const Rect& r) const;
  bool bitmap(std::string_view source, const Rect& dest, std::optional<Rgb> key);

  std::array<int, kDeviceCapCount> caps_{};
  std::vector<Rgb> palette_;
  int paletteSelections_ = 0;
  MapMode mode_ = MapMode::kText;
  std::map<FontHandle, FontSpec> fonts_;
  FontHandle selected_ = kDefaultFont;
  FontHandle nextFont_ = kDefaultFont + 1;
  int defaultCell_ = 16;
  bool failFonts_ = false;
  TextAlign align_ = TextAlign::kLeft;
  Rgb textColour_{0, 0, 0};
  Rgb background_{255, 255, 255};
  bool transparent_ = false;
  Pen pen_ = kBlackPen;
  Brush brush_ = kWhiteBrush;
  Point current_;
  std::map<std::string, Size, std::less<>> resources_;
  std::vector<DrawOp> ops_;
};

}  // namespace orvo
