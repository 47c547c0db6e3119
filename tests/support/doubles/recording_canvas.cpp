// RecordingCanvas: deterministic metrics and a log of every drawing call.
#include "doubles/recording_canvas.h"

#include <algorithm>
#include <utility>

#include "platform/gdi/bmp_header.h"
#include "platform/gdi/map_mode.h"
#include "platform/gdi/text_wrap.h"

namespace orvo {
namespace {

// The sizes in millimetres are worked out from pixels and resolution in whole numbers, rounded
// down: 1024 pixels at 96 dpi give 1024 * 254 / 960 = 270 mm.
void SetCaps(std::array<int, kDeviceCapCount>& caps, int horz, int vert, int dpi, int offset,
             int physW, int physH) {
  auto set = [&](DeviceCap c, int v) { caps[static_cast<int>(c)] = v; };
  set(DeviceCap::kHorzRes, horz);
  set(DeviceCap::kVertRes, vert);
  set(DeviceCap::kLogPixelsX, dpi);
  set(DeviceCap::kLogPixelsY, dpi);
  set(DeviceCap::kPhysicalOffsetX, offset);
  set(DeviceCap::kPhysicalOffsetY, offset);
  set(DeviceCap::kPhysicalWidth, physW);
  set(DeviceCap::kPhysicalHeight, physH);
  set(DeviceCap::kHorzSize, horz * 254 / (dpi * 10));
  set(DeviceCap::kVertSize, vert * 254 / (dpi * 10));
  set(DeviceCap::kBitsPixel, 32);
}

}  // namespace

RecordingCanvas::RecordingCanvas() {
  SetCaps(caps_, 1024, 712, 96, 0, 1024, 712);
  // The default font needs an entry of its own, because metrics and drawing look up the selected
  // font with at(), which throws on an unknown handle.
  FontSpec system;
  system.face = "System";
  fonts_[kDefaultFont] = system;
}

void RecordingCanvas::usePrinterPage(int dpi) {
  // Multiplies before dividing to keep precision. At 300 dpi the sheet is 2480 by 3507 dots; with
  // an unprintable margin of 50 on each side, 2380 by 3407 remain for drawing.
  const int physW = 210 * dpi * 10 / 254;  // A4, 210 x 297 mm
  const int physH = 297 * dpi * 10 / 254;
  const int offset = dpi / 6;
  SetCaps(caps_, physW - 2 * offset, physH - 2 * offset, dpi, offset, physW, physH);
}

// Returns matches in drawing order. The pointers lead into the log itself and are not copies.
std::vector<const DrawOp*> RecordingCanvas::ofKind(DrawOp::Kind kind) const {
  std::vector<const DrawOp*> out;
  for (const DrawOp& o : ops_)
    if (o.kind == kind) out.push_back(&o);
  return out;
}

std::vector<const DrawOp*> RecordingCanvas::texts() const { return ofKind(DrawOp::Kind::kText); }

// Finds the first textOut call with exactly this text, or null. Text drawn through drawTextBox is
// logged as another kind and is not found here.
const DrawOp* RecordingCanvas::findText(std::string_view text) const {
  for (const DrawOp& o : ops_)
    if (o.kind == DrawOp::Kind::kText && o.text == text) return &o;
  return nullptr;
}

// Like the other setters, returns the previous value so that the caller can restore it.
MapMode RecordingCanvas::setMapMode(MapMode mode) { return std::exchange(mode_, mode); }

Point RecordingCanvas::deviceToLogical(Point device) const {
  return DeviceToLogical(mode_, device, deviceCaps(DeviceCap::kLogPixelsX),
                         deviceCaps(DeviceCap::kLogPixelsY));
}

Point RecordingCanvas::logicalToDevice(Point logical) const {
  return LogicalToDevice(mode_, logical, deviceCaps(DeviceCap::kLogPixelsX),
                         deviceCaps(DeviceCap::kLogPixelsY));
}

Rect RecordingCanvas::toDevice(const Rect& r) const {
  return RectToDevice(mode_, r, deviceCaps(DeviceCap::kLogPixelsX),
                      deviceCaps(DeviceCap::kLogPixelsY));
}

FontHandle RecordingCanvas::createFont(const FontSpec& desc) {
  if (failFonts_) return kNoFont;
  FontSpec s = desc;
  // Win32 keeps a face name in 32 characters including the terminator, so 31 remain.
  if (s.face.size() > 31) s.face.resize(31);
  // Handles only count upwards, so the handle of a deleted font is not given to a later one.
  const FontHandle h = nextFont_++;
  fonts_[h] = s;
  return h;
}

FontHandle RecordingCanvas::selectFont(FontHandle font) {
  // An unknown handle, such as the kNoFont of a failed createFont, leaves the current selection as
  // it is.
  if (!fonts_.contains(font)) return kNoFont;
  return std::exchange(selected_, font);
}

bool RecordingCanvas::deleteFont(FontHandle font) {
  // Refusing the selected font keeps selected_ pointing at an existing entry, which deviceMetrics
  // and op depend on.
  if (font == kDefaultFont || font == selected_) return false;
  return fonts_.erase(font) == 1;
}

FontSpec RecordingCanvas::fontSpec(FontHandle font) const {
  auto it = fonts_.find(font);
  return it == fonts_.end() ? FontSpec{} : it->second;
}

// Derives all metrics from the font's height and width alone, so results are the same on every
// machine. A positive height is the whole cell; a negative one is the character height, to which a
// quarter is added as leading. Height -20 gives a cell of 25, ascent 20, descent 5 and an average
// width of 10.
TextMetrics RecordingCanvas::deviceMetrics() const {
  const FontSpec& f = fonts_.at(selected_);
  const int h = f.height;
  TextMetrics m;
  m.height = h > 0 ? h : h < 0 ? -h + (-h) / 4 : defaultCell_;
  // Taken by subtraction so that ascent and descent add up to the height in spite of rounding: 13
  // splits into 11 and 2.
  m.ascent = m.height - m.height / 5;
  m.descent = m.height / 5;
  m.internalLeading = h < 0 ? (-h) / 4 : m.height / 5;
  m.externalLeading = m.height / 8;
  m.aveCharWidth = f.width > 0 ? f.width : std::max(1, 2 * m.height / 5);
  m.maxCharWidth = 2 * m.aveCharWidth;
  return m;
}

TextMetrics RecordingCanvas::textMetrics() const {
  TextMetrics m = deviceMetrics();
  const int dx = deviceCaps(DeviceCap::kLogPixelsX), dy = deviceCaps(DeviceCap::kLogPixelsY);
  // Heights are converted with the vertical resolution and widths with the horizontal one, since
  // the two may differ.
  for (int* v : {&m.height, &m.ascent, &m.descent, &m.internalLeading, &m.externalLeading})
    *v = LengthToLogical(mode_, *v, dy);
  for (int* v : {&m.aveCharWidth, &m.maxCharWidth}) *v = LengthToLogical(mode_, *v, dx);
  return m;
}

int RecordingCanvas::deviceTextWidth(std::string_view text) const {
  // Every character is equally wide, and code points are counted, not bytes, so a two-byte UTF-8
  // character counts once.
  return deviceMetrics().aveCharWidth * CodePointCount(text);
}

int RecordingCanvas::textWidth(std::string_view text) const {
  return LengthToLogical(mode_, deviceTextWidth(text), deviceCaps(DeviceCap::kLogPixelsX));
}

TextAlign RecordingCanvas::setTextAlign(TextAlign align) { return std::exchange(align_, align); }
Rgb RecordingCanvas::setTextColour(Rgb colour) { return std::exchange(textColour_, colour); }
Rgb RecordingCanvas::setBackgroundColour(Rgb colour) { return std::exchange(background_, colour); }
bool RecordingCanvas::setTransparent(bool transparent) {
  return std::exchange(transparent_, transparent);
}
Pen RecordingCanvas::setPen(const Pen& pen) { return std::exchange(pen_, pen); }
Brush RecordingCanvas::setBrush(const Brush& brush) { return std::exchange(brush_, brush); }

// Starts a log entry with a copy of the whole drawing state. The font is stored as its
// description, not its handle, so later state changes or deleteFont do not alter what was logged.
DrawOp RecordingCanvas::op(DrawOp::Kind kind) const {
  DrawOp o;
  o.kind = kind;
  o.align = align_;
  o.textColour = textColour_;
  o.backgroundColour = background_;
  o.transparent = transparent_;
  o.font = fonts_.at(selected_);
  o.pen = pen_;
  o.brush = brush_;
  o.mode = mode_;
  return o;
}

void RecordingCanvas::textOut(int x, int y, std::string_view text) {
  DrawOp o = op(DrawOp::Kind::kText);
  o.text = std::string(text);
  o.at = {x, y};
  const Point d = logicalToDevice(o.at);
  const int w = deviceTextWidth(text);
  // Alignment moves only the left edge. With x at 100 and a text 40 wide, the box starts at 100
  // for left, 60 for right and 80 for centred text.
  const int left = align_ == TextAlign::kLeft    ? d.x
                   : align_ == TextAlign::kRight ? d.x - w
                                                 : d.x - w / 2;
  o.device = {left, d.y, left + w, d.y + deviceMetrics().height};
  ops_.push_back(std::move(o));
}

int RecordingCanvas::drawTextBox(const Rect& box, std::string_view text,
                                 const TextBoxFormat& format) {
  DrawOp o = op(DrawOp::Kind::kTextBox);
  o.text = std::string(text);
  o.rect = box;
  o.device = toDevice(box);
  o.align = format.align;
  // Wrapping is done in device units, with the box width and the text widths measured alike, so
  // the map mode cannot mix the two.
  o.lines = WrapText(text, o.device.width(), format.wordBreak,
                     [this](std::string_view s) { return deviceTextWidth(s); });
  const int cell = deviceMetrics().height;
  const int lines = static_cast<int>(o.lines.size());
  // With clipping, a partly visible line counts as visible: a box 50 high with cells of 20 shows
  // (50 + 19) / 20 = 3 lines, but never more than there are. The max guards against division by
  // zero.
  o.visibleLines = format.clip
                       ? std::clamp((o.device.height() + cell - 1) / std::max(cell, 1), 0, lines)
                       : lines;
  // Covers all lines, including those clipped away, and is converted to logical units for the
  // caller.
  o.textHeight = LengthToLogical(mode_, lines * cell, deviceCaps(DeviceCap::kLogPixelsY));
  // Read out before the entry is moved into the log.
  const int height = o.textHeight;
  ops_.push_back(std::move(o));
  return height;
}

void RecordingCanvas::rectangle(const Rect& r) {
  DrawOp o = op(DrawOp::Kind::kRectangle);
  o.rect = r;
  o.device = toDevice(r);
  ops_.push_back(std::move(o));
}

void RecordingCanvas::roundRect(const Rect& r, int cornerWidth, int cornerHeight) {
  DrawOp o = op(DrawOp::Kind::kRoundRect);
  o.rect = r;
  o.device = toDevice(r);
  o.cornerWidth = cornerWidth;
  o.cornerHeight = cornerHeight;
  ops_.push_back(std::move(o));
}

void RecordingCanvas::fillRect(const Rect& r, Rgb colour) {
  DrawOp o = op(DrawOp::Kind::kFillRect);
  o.rect = r;
  o.device = toDevice(r);
  o.fill = colour;
  ops_.push_back(std::move(o));
}

void RecordingCanvas::moveTo(int x, int y) { current_ = {x, y}; }

void RecordingCanvas::lineTo(int x, int y) {
  DrawOp o = op(DrawOp::Kind::kLine);
  o.at = current_;
  o.to = {x, y};
  o.device = toDevice({current_.x, current_.y, x, y});
  ops_.push_back(std::move(o));
  // The end becomes the next start, so successive calls draw a connected line.
  current_ = {x, y};
}

std::optional<Size> RecordingCanvas::bitmapSize(std::string_view source) {
  // A leading colon marks a resource, looked up in the table with the colon as part of its key.
  // Anything else is a path to a BMP file. Either way a missing picture gives no size.
  if (!source.empty() && source.front() == ':') {
    auto it = resources_.find(source);
    if (it == resources_.end()) return std::nullopt;
    return it->second;
  }
  Result<BmpInfo> info = ReadBmpFile(std::filesystem::path(std::string(source)));
  if (!info.ok()) return std::nullopt;
  return Size{info->width, info->height};
}

// Logs the call even if the picture cannot be loaded, with loaded telling the two cases apart. An
// empty key means drawing without a transparent colour.
bool RecordingCanvas::bitmap(std::string_view source, const Rect& dest, std::optional<Rgb> key) {
  DrawOp o = op(DrawOp::Kind::kBitmap);
  o.text = std::string(source);
  o.rect = dest;
  o.device = toDevice(dest);
  o.transparentKey = key;
  o.loaded = bitmapSize(source).has_value();
  const bool loaded = o.loaded;
  ops_.push_back(std::move(o));
  return loaded;
}

bool RecordingCanvas::drawBitmap(std::string_view source, const Rect& dest) {
  return bitmap(source, dest, std::nullopt);
}

bool RecordingCanvas::drawBitmapKeyed(std::string_view source, const Rect& dest, Rgb transparent) {
  return bitmap(source, dest, transparent);
}

}  // namespace orvo
