// The Canvas on a QPainter: a widget, a QImage or a QPrinter. Geometry is converted from
// logical to device units here (the painter keeps an identity transform), so fonts are
// always realised in device pixels, as the device context's fonts are.
#pragma once

#include <QFont>
#include <QImage>
#include <QPainter>
#include <array>
#include <map>
#include <optional>
#include <string>

#include "platform/gdi/canvas.h"

namespace orvo {

class QtCanvas final : public Canvas {
 public:
  // Device caps are read from the painter's device: a QPrinter gives its page and printable
  // area, any other device its size and resolution. The painter must be active and outlive
  // the canvas.
  explicit QtCanvas(QPainter& painter);
  ~QtCanvas() override;
  QtCanvas(const QtCanvas&) = delete;
  QtCanvas& operator=(const QtCanvas&) = delete;

  void setDeviceCap(DeviceCap cap, int value) { caps_[static_cast<int>(cap)] = value; }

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

 private:
  struct Font {
    FontSpec desc;
    QFont font;
  };
  QFont realise(const FontSpec& desc) const;
  const QFont& current() const { return fonts_.at(selected_).font; }
  int dpiX() const { return deviceCaps(DeviceCap::kLogPixelsX); }
  int dpiY() const { return deviceCaps(DeviceCap::kLogPixelsY); }
  QRect deviceRect(const Rect& r) const;
  void applyTools();
  std::optional<QImage> load(std::string_view source);

  QPainter& p_;
  std::array<int, kDeviceCapCount> caps_{};
  MapMode mode_ = MapMode::kText;
  std::map<FontHandle, Font> fonts_;
  FontHandle selected_ = kDefaultFont;
  FontHandle nextFont_ = kDefaultFont + 1;
  TextAlign align_ = TextAlign::kLeft;
  Rgb textColour_{0, 0, 0};
  Rgb background_{255, 255, 255};
  bool transparent_ = false;
  Pen pen_ = kBlackPen;
  Brush brush_ = kWhiteBrush;
  Point current_;
};

}  // namespace orvo
