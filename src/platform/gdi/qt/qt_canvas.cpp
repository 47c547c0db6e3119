// QtCanvas: the device-context calls of the painters mapped onto QPainter.
#include "platform/gdi/qt/qt_canvas.h"

#include <QFontMetrics>
#include <QPrinter>
#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/gdi/bmp_header.h"
#include "platform/gdi/map_mode.h"
#include "platform/gdi/text_wrap.h"

namespace orvo {
namespace {

QColor ToQ(Rgb c) { return QColor(c.r, c.g, c.b); }
QString ToQ(std::string_view s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// The enumerator's value is the index, so kDeviceCapCount must grow along with DeviceCap.
void Set(std::array<int, kDeviceCapCount>& caps, DeviceCap c, int v) {
  caps[static_cast<int>(c)] = v;
}

bool LooksLikeBmp(std::string_view source) {
  if (source.size() < 4) return false;
  std::string ext(source.substr(source.size() - 4));
  // The comparison ignores case, so "LOGO.BMP" matches too. Taking unsigned char matters because
  // tolower is undefined for negative values, which UTF-8 bytes can give as plain char.
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char ch) { return std::tolower(ch); });
  return ext == ".bmp";
}

}  // namespace

// The painter must outlive the canvas, whose destructor still calls it. Font sizes and
// capabilities are taken from the paint device once, here.
QtCanvas::QtCanvas(QPainter& painter) : p_(painter) {
  QPaintDevice* dev = p_.device();
  // On a printer the drawable page is smaller than the paper or equal to it, and the offsets are
  // the distance between their top left corners. Other devices have no such margin, so there the
  // physical size is the drawable size.
  if (auto* printer = dynamic_cast<QPrinter*>(dev)) {
    const QRect page = printer->pageRect(QPrinter::DevicePixel).toRect();
    const QRect paper = printer->paperRect(QPrinter::DevicePixel).toRect();
    Set(caps_, DeviceCap::kHorzRes, page.width());
    Set(caps_, DeviceCap::kVertRes, page.height());
    Set(caps_, DeviceCap::kPhysicalOffsetX, page.left() - paper.left());
    Set(caps_, DeviceCap::kPhysicalOffsetY, page.top() - paper.top());
    Set(caps_, DeviceCap::kPhysicalWidth, paper.width());
    Set(caps_, DeviceCap::kPhysicalHeight, paper.height());
  } else if (dev) {
    Set(caps_, DeviceCap::kHorzRes, dev->width());
    Set(caps_, DeviceCap::kVertRes, dev->height());
    Set(caps_, DeviceCap::kPhysicalWidth, dev->width());
    Set(caps_, DeviceCap::kPhysicalHeight, dev->height());
  }
  if (dev) {
    Set(caps_, DeviceCap::kLogPixelsX, dev->logicalDpiX());
    Set(caps_, DeviceCap::kLogPixelsY, dev->logicalDpiY());
    Set(caps_, DeviceCap::kHorzSize, dev->widthMM());
    Set(caps_, DeviceCap::kVertSize, dev->heightMM());
    Set(caps_, DeviceCap::kBitsPixel, dev->depth());
  }
  // The device's own font, as the context starts with it, sized in this device's pixels (a
  // point size means more pixels on a printer than on the screen).
  QFont base = p_.font();
  const int dpi = deviceCaps(DeviceCap::kLogPixelsY) > 0 ? deviceCaps(DeviceCap::kLogPixelsY) : 96;
  // Qt reports a point size of -1 for a font set in pixels, and then the pixel size is used. A 10
  // pt font becomes 13 pixels at 96 dpi and 83 at 600 dpi.
  const int px = base.pointSizeF() > 0
                     ? static_cast<int>(std::lround(base.pointSizeF() * dpi / 72.0))
                     : base.pixelSize();
  base.setPixelSize(std::max(1, px));
  FontSpec desc;
  desc.face = base.family().toStdString();
  // The negative sign marks an em height in FontSpec, so a font created from this description gets
  // the same pixel size.
  desc.height = -base.pixelSize();
  desc.weight = base.weight();
  desc.italic = base.italic();
  // realise() starts from this entry and fails without it, so it must exist before the first
  // createFont.
  fonts_[kDefaultFont] = {desc, base};
  // Pairs with the restore in the destructor, which hands the painter back with the pen, brush and
  // font it came with. Saves made on the same painter in between must be balanced.
  p_.save();
}

QtCanvas::~QtCanvas() { p_.restore(); }

// The pen width and the current position are kept in logical units and converted only when
// drawing, so a change of mode reinterprets values set earlier.
MapMode QtCanvas::setMapMode(MapMode mode) { return std::exchange(mode_, mode); }

Point QtCanvas::deviceToLogical(Point device) const {
  return DeviceToLogical(mode_, device, dpiX(), dpiY());
}
Point QtCanvas::logicalToDevice(Point logical) const {
  return LogicalToDevice(mode_, logical, dpiX(), dpiY());
}

QRect QtCanvas::deviceRect(const Rect& r) const {
  const Rect d = RectToDevice(mode_, r, dpiX(), dpiY());
  // QRect takes a width and a height here; its own right() would be one less than the exclusive
  // right edge of Rect.
  return QRect(d.left, d.top, d.width(), d.height());
}

QFont QtCanvas::realise(const FontSpec& desc) const {
  const QFont& base = fonts_.at(kDefaultFont).font;
  QFont f = base;
  if (!desc.face.empty()) f.setFamily(ToQ(desc.face.substr(0, 31)));
  // A weight of 0 or less means no preference and becomes 400; others are held to the 1 to 1000
  // range Qt accepts.
  f.setWeight(
      static_cast<QFont::Weight>(desc.weight <= 0 ? 400 : std::clamp(desc.weight, 1, 1000)));
  f.setItalic(desc.italic);
  f.setUnderline(desc.underline);
  f.setStrikeOut(desc.strikeOut);
  // The height goes to Qt as pixels without passing through the mapping mode, since fonts are
  // realised in device units.
  if (desc.height < 0) {
    f.setPixelSize(-desc.height);
  } else if (desc.height > 0) {
    // A cell height: shrink the em until ascent + descent fits it.
    f.setPixelSize(desc.height);
    // The font is measured at the full height first, then scaled by the excess. For a height of 20
    // that measures 23, the em becomes 20 * 20 / 23, rounded to 17.
    const int cell = QFontMetrics(f, p_.device()).height();
    if (cell > desc.height)
      f.setPixelSize(
          std::max(1, static_cast<int>(std::lround(double(desc.height) * desc.height / cell))));
  } else {
    f.setPixelSize(base.pixelSize());
  }
  // Must follow the size, because the natural width is measured at that size. The stretch is a
  // percentage: a width of 6 against a natural 8 gives 75.
  if (desc.width > 0) {
    const int natural = QFontMetrics(f, p_.device()).averageCharWidth();
    if (natural > 0) f.setStretch(std::clamp(desc.width * 100 / natural, 1, 4000));
  }
  return f;
}

FontHandle QtCanvas::createFont(const FontSpec& desc) {
  // Handles count upwards and are not reused after deletion, so an old handle cannot come to name
  // a newer font.
  const FontHandle h = nextFont_++;
  FontSpec s = desc;
  if (s.face.size() > 31) s.face.resize(31);
  fonts_[h] = {s, realise(s)};
  return h;
}

FontHandle QtCanvas::selectFont(FontHandle font) {
  if (!fonts_.contains(font)) return kNoFont;
  return std::exchange(selected_, font);
}

bool QtCanvas::deleteFont(FontHandle font) {
  // Refusing both cases keeps an entry in fonts_ for selected_ and for the base that realise()
  // needs. Callers select another font before deleting this one.
  if (font == kDefaultFont || font == selected_) return false;
  return fonts_.erase(font) == 1;
}

FontSpec QtCanvas::fontSpec(FontHandle font) const {
  auto it = fonts_.find(font);
  // An unknown handle gives a default FontSpec, which looks like a real one: Arial with height 0.
  return it == fonts_.end() ? FontSpec{} : it->second.desc;
}

TextMetrics QtCanvas::textMetrics() const {
  const QFontMetrics fm(current(), p_.device());
  TextMetrics m;
  m.ascent = fm.ascent();
  m.descent = fm.descent();
  m.height = m.ascent + m.descent;
  // Internal leading is what the cell has beyond the em, so it is taken while both are still in
  // pixels; the loops below convert to logical units afterwards.
  m.internalLeading = std::max(0, m.height - current().pixelSize());
  m.externalLeading = std::max(0, fm.leading());
  m.aveCharWidth = fm.averageCharWidth();
  m.maxCharWidth = fm.maxWidth();
  for (int* v : {&m.height, &m.ascent, &m.descent, &m.internalLeading, &m.externalLeading})
    *v = LengthToLogical(mode_, *v, dpiY());
  for (int* v : {&m.aveCharWidth, &m.maxCharWidth}) *v = LengthToLogical(mode_, *v, dpiX());
  return m;
}

int QtCanvas::textWidth(std::string_view text) const {
  const QFontMetrics fm(current(), p_.device());
  return LengthToLogical(mode_, fm.horizontalAdvance(ToQ(text)), dpiX());
}

TextAlign QtCanvas::setTextAlign(TextAlign align) { return std::exchange(align_, align); }
Rgb QtCanvas::setTextColour(Rgb colour) { return std::exchange(textColour_, colour); }
Rgb QtCanvas::setBackgroundColour(Rgb colour) { return std::exchange(background_, colour); }
bool QtCanvas::setTransparent(bool transparent) { return std::exchange(transparent_, transparent); }
Pen QtCanvas::setPen(const Pen& pen) { return std::exchange(pen_, pen); }
Brush QtCanvas::setBrush(const Brush& brush) { return std::exchange(brush_, brush); }

void QtCanvas::applyTools() {
  if (pen_.style == PenStyle::kNull) {
    p_.setPen(Qt::NoPen);
  } else {
    QPen pen(ToQ(pen_.colour));
    // Width 0 is Qt's cosmetic pen, always one device pixel wide. In kHiMetric at 600 dpi a width
    // of 50 becomes 12 pixels, and a pen too thin for one pixel rounds to 0 and still draws.
    pen.setWidth(pen_.width <= 1 ? 0 : LengthToDevice(mode_, pen_.width, dpiX()));
    pen.setStyle(pen_.style == PenStyle::kDash  ? Qt::DashLine
                 : pen_.style == PenStyle::kDot ? Qt::DotLine
                                                : Qt::SolidLine);
    p_.setPen(pen);
  }
  if (brush_.style == BrushStyle::kNull)
    p_.setBrush(Qt::NoBrush);
  else
    p_.setBrush(ToQ(brush_.colour));
}

void QtCanvas::textOut(int x, int y, std::string_view text) {
  const QString s = ToQ(text);
  const QFontMetrics fm(current(), p_.device());
  // Everything from here on is in device pixels, so glyph measurements can be added to the point
  // directly in either mapping mode.
  const Point d = logicalToDevice({x, y});
  const int w = fm.horizontalAdvance(s);
  const int left = align_ == TextAlign::kLeft    ? d.x
                   : align_ == TextAlign::kRight ? d.x - w
                                                 : d.x - w / 2;
  if (!transparent_) p_.fillRect(QRect(left, d.y, w, fm.height()), ToQ(background_));
  p_.setFont(current());
  // This replaces the painter's pen, which is why each outlined shape calls applyTools() again
  // before it draws.
  p_.setPen(ToQ(textColour_));
  // Qt places text by its baseline, while y is the top of the text, so the ascent is added.
  p_.drawText(QPoint(left, d.y + fm.ascent()), s);
}

int QtCanvas::drawTextBox(const Rect& box, std::string_view text, const TextBoxFormat& format) {
  const QFontMetrics fm(current(), p_.device());
  const QRect r = deviceRect(box);
  // Lines are broken by device pixel widths from the same metrics that place them below, so a line
  // that was found to fit also draws within the box.
  const std::vector<std::string> lines =
      WrapText(text, r.width(), format.wordBreak,
               [&fm](std::string_view s) { return fm.horizontalAdvance(ToQ(s)); });
  // Keeps the clip rectangle, font and pen set below from leaking into later drawing.
  p_.save();
  if (format.clip) p_.setClipRect(r);
  p_.setFont(current());
  int y = r.top();
  for (const std::string& line : lines) {
    const QString s = ToQ(line);
    const int w = fm.horizontalAdvance(s);
    const int left = format.align == TextAlign::kLeft    ? r.left()
                     : format.align == TextAlign::kRight ? r.left() + r.width() - w
                                                         : r.left() + (r.width() - w) / 2;
    if (!transparent_) p_.fillRect(QRect(left, y, w, fm.height()), ToQ(background_));
    p_.setPen(ToQ(textColour_));
    p_.drawText(QPoint(left, y + fm.ascent()), s);
    y += fm.height();
  }
  p_.restore();
  // Counts all lines, even those that fell outside the clip, so a caller can learn the height a
  // text needs: 3 lines of 15 pixels give 45 in kText.
  return LengthToLogical(mode_, static_cast<int>(lines.size()) * fm.height(), dpiY());
}

void QtCanvas::rectangle(const Rect& r) {
  const QRect d = deviceRect(r);
  if (d.width() <= 0 || d.height() <= 0) return;
  applyTools();
  // Without an outline the whole rectangle is filled directly, since the shrinking below would
  // lose its last row and column.
  if (pen_.style == PenStyle::kNull) {
    if (brush_.style != BrushStyle::kNull) p_.fillRect(d, ToQ(brush_.colour));
    return;
  }
  // Qt's one-pixel outline falls one pixel beyond the given width and height. Shrinking by one
  // keeps the right and bottom edges exclusive: a 10-wide rectangle covers 10 columns, not 11.
  p_.drawRect(d.adjusted(0, 0, -1, -1));
}

void QtCanvas::roundRect(const Rect& r, int cornerWidth, int cornerHeight) {
  const QRect d = deviceRect(r);
  if (d.width() <= 0 || d.height() <= 0) return;
  applyTools();
  // The corner sizes are full ellipse diameters, while Qt takes radii.
  const double rx = LengthToDevice(mode_, cornerWidth, dpiX()) / 2.0;
  const double ry = LengthToDevice(mode_, cornerHeight, dpiY()) / 2.0;
  p_.save();
  p_.setRenderHint(QPainter::Antialiasing, true);
  // With antialiasing on, the half-pixel inset puts a one-pixel outline on pixel centres, so its
  // straight edges stay sharp.
  p_.drawRoundedRect(QRectF(d).adjusted(0.5, 0.5, -0.5, -0.5), rx, ry);
  p_.restore();
}

void QtCanvas::fillRect(const Rect& r, Rgb colour) { p_.fillRect(deviceRect(r), ToQ(colour)); }

void QtCanvas::moveTo(int x, int y) { current_ = {x, y}; }

void QtCanvas::lineTo(int x, int y) {
  applyTools();
  const Point a = logicalToDevice(current_);
  const Point b = logicalToDevice({x, y});
  p_.drawLine(QPoint(a.x, a.y), QPoint(b.x, b.y));
  current_ = {x, y};
}

// Nothing is cached: each call decodes the source again, so asking for the size and then drawing
// loads the picture twice.
std::optional<QImage> QtCanvas::load(std::string_view source) {
  if (source.empty()) return std::nullopt;
  // Files from the working folder come from outside: check a BMP's header before Qt reads it.
  if (source.front() != ':' && LooksLikeBmp(source) &&
      !ReadBmpFile(std::filesystem::path(std::string(source))).ok())
    return std::nullopt;
  QImage img(ToQ(source));
  if (img.isNull()) return std::nullopt;
  return img;
}

std::optional<Size> QtCanvas::bitmapSize(std::string_view source) {
  std::optional<QImage> img = load(source);
  if (!img) return std::nullopt;
  return Size{img->width(), img->height()};
}

bool QtCanvas::drawBitmap(std::string_view source, const Rect& dest) {
  std::optional<QImage> img = load(source);
  if (!img) return false;
  p_.drawImage(deviceRect(dest), *img);
  return true;
}

bool QtCanvas::drawBitmapKeyed(std::string_view source, const Rect& dest, Rgb transparent) {
  std::optional<QImage> img = load(source);
  if (!img) return false;
  // The loop below reads pixels as 32-bit QRgb values, so the picture must have that layout
  // whatever its file format was.
  QImage keyed = img->convertToFormat(QImage::Format_ARGB32);
  const QRgb key = qRgb(transparent.r, transparent.g, transparent.b);
  for (int y = 0; y < keyed.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(keyed.scanLine(y));
    // Alpha is masked off, so only the colour decides. Matching pixels become 0, fully
    // transparent, and normal composition leaves the background there. Keying comes before the
    // stretch, so scaling cannot first blend the key colour with its neighbours.
    for (int x = 0; x < keyed.width(); ++x)
      if ((row[x] & 0x00FFFFFF) == (key & 0x00FFFFFF)) row[x] = 0;
  }
  p_.drawImage(deviceRect(dest), keyed);
  return true;
}

}  // namespace orvo
