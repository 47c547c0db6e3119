// QtCanvas on a QImage: pixels land where the device-context calls put them.
#include "platform/gdi/qt/qt_canvas.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <filesystem>
#include <fstream>

#include "bmp_builder.h"

namespace orvo {
namespace {

// Draws through QtCanvas into an in-memory QImage and then reads pixels back to see where the
// calls landed. Qt needs an application object for fonts, so each test first calls EnsureApp,
// which creates one unless it already exists and keeps it until the process ends. Where pixels are
// checked, painter and canvas live in an inner block, so painting has ended before the image is
// read. The resolution stored in the image plays the part of the device's dpi.
void EnsureApp() {
  // QGuiApplication keeps references to argc and argv, so they must live as long as it does; hence
  // the statics.
  static int argc = 1;
  static char name[] = "gdi_qt_tests";
  static char* argv[] = {name, nullptr};
  static QGuiApplication* app =
      QGuiApplication::instance() ? nullptr : new QGuiApplication(argc, argv);
  (void)app;
}

QImage WhiteImage(int w, int h) {
  QImage img(w, h, QImage::Format_RGB32);
  // A new QImage has undefined contents, so it must be filled before untouched pixels can be
  // compared with white.
  img.fill(Qt::white);
  return img;
}

Rgb At(const QImage& img, int x, int y) {
  const QRgb c = img.pixel(x, y);
  return {static_cast<std::uint8_t>(qRed(c)), static_cast<std::uint8_t>(qGreen(c)),
          static_cast<std::uint8_t>(qBlue(c))};
}

TEST(QtCanvas, ShapesFillTheirRectangles) {
  EnsureApp();
  QImage img = WhiteImage(100, 60);
  {
    QPainter p(&img);
    QtCanvas c(p);
    EXPECT_EQ(c.deviceCaps(DeviceCap::kHorzRes), 100);
    EXPECT_EQ(c.deviceCaps(DeviceCap::kVertRes), 60);
    // Without a pen there is no outline, and the pixels checked inside the rectangle come from the
    // brush alone.
    c.setPen(kNullPen);
    c.setBrush(kBlackBrush);
    c.rectangle({10, 10, 20, 20});
    c.fillRect({30, 10, 40, 20}, {200, 0, 0});
    c.setPen({PenStyle::kSolid, 1, {0, 0, 255}});
    c.moveTo(0, 50);
    c.lineTo(99, 50);
  }
  EXPECT_EQ(At(img, 15, 15), (Rgb{0, 0, 0}));
  // Column 25 lies in the gap between the two shapes, which end at 20 and start at 30.
  EXPECT_EQ(At(img, 25, 15), (Rgb{255, 255, 255}));
  EXPECT_EQ(At(img, 35, 15), (Rgb{200, 0, 0}));
  EXPECT_EQ(At(img, 50, 50), (Rgb{0, 0, 255}));
}

TEST(QtCanvas, RightAlignedTextEndsAtItsPoint) {
  EnsureApp();
  QImage img = WhiteImage(200, 40);
  int width = 0;
  {
    QPainter p(&img);
    QtCanvas c(p);
    FontSpec f;
    // A negative height asks for the character height without internal leading, so the whole cell
    // must be at least 20.
    f.height = -20;
    f.weight = 700;
    const FontHandle h = c.createFont(f);
    c.selectFont(h);
    EXPECT_GE(c.textMetrics().height, 20);
    c.setTransparent(true);
    c.setTextColour({0, 0, 0});
    c.setTextAlign(TextAlign::kRight);
    c.textOut(150, 5, "8888");
    width = c.textWidth("8888");
    // Another font is selected first so that the handle is no longer in use when it is deleted.
    c.selectFont(kDefaultFont);
    EXPECT_TRUE(c.deleteFont(h));
  }
  ASSERT_GT(width, 20);
  // Looks at columns from `from` up to but not including `to`; the grey limit of 128 ignores faint
  // antialiased edges.
  auto darkInColumns = [&](int from, int to) {
    for (int x = from; x < to; ++x)
      for (int y = 0; y < img.height(); ++y)
        if (qGray(img.pixel(x, y)) < 128) return true;
    return false;
  };
  // With a width of 48 there must be ink in columns 102 to 149, and none in 0 to 99 or from 152
  // on. The two spare columns on each side allow for glyph edges that spill over.
  EXPECT_TRUE(darkInColumns(150 - width, 150));
  EXPECT_FALSE(darkInColumns(152, 200));
  EXPECT_FALSE(darkInColumns(0, 150 - width - 2));
}

TEST(QtCanvas, HiMetricBarsLandInDevicePixels) {
  EnsureApp();
  QImage img = WhiteImage(300, 300);
  img.setDotsPerMeterX(11811);  // 300 dpi
  img.setDotsPerMeterY(11811);
  {
    QPainter p(&img);
    QtCanvas c(p);
    ASSERT_EQ(c.deviceCaps(DeviceCap::kLogPixelsY), 300);
    c.setMapMode(MapMode::kHiMetric);
    c.setPen(kNullPen);
    c.setBrush(kBlackBrush);
    // HiMetric counts 2540 units to the inch: 847 * 300 / 2540 is about 100 and 1693 gives about
    // 200. The y values are negative because this mode counts upwards from the top of the page.
    c.rectangle({847, -847, 1693, -1693});  // 100..200 device pixels
  }
  EXPECT_EQ(At(img, 150, 150), (Rgb{0, 0, 0}));
  EXPECT_EQ(At(img, 95, 150), (Rgb{255, 255, 255}));
  EXPECT_EQ(At(img, 150, 205), (Rgb{255, 255, 255}));
}

TEST(QtCanvas, TheDefaultFontScalesWithTheDeviceResolution) {
  EnsureApp();
  auto defaultHeight = [](int dotsPerMeter) {
    QImage img = WhiteImage(50, 50);
    img.setDotsPerMeterX(dotsPerMeter);
    img.setDotsPerMeterY(dotsPerMeter);
    QPainter p(&img);
    QtCanvas c(p);
    FontSpec zero;  // height 0: the device's default size
    c.selectFont(c.createFont(zero));
    // The first value is the height stored for the default font, the second the cell height
    // measured with the zero-height font selected.
    return std::pair(c.fontSpec(kDefaultFont).height, c.textMetrics().height);
  };
  const auto screen = defaultHeight(3780);    // 96 dpi
  const auto printer = defaultHeight(23622);  // 600 dpi, as a printer
  EXPECT_LT(screen.first, 0);
  // The resolutions differ by 600 / 96 = 6.25, so a factor of 4 leaves room for rounding of font
  // sizes.
  EXPECT_GT(printer.second, 4 * screen.second);
}

TEST(QtCanvas, BitmapsAreStretchedAndBadFilesDrawNothing) {
  EnsureApp();
  const auto dir = std::filesystem::path(ORVO_BINARY_DIR) / "test_output";
  std::filesystem::create_directories(dir);
  const Bytes good = test::MakeBmp({4, 4, 24});  // all black
  std::ofstream(dir / "black.bmp", std::ios::binary)
      .write(reinterpret_cast<const char*>(good.data()), static_cast<std::streamsize>(good.size()));
  Bytes bad = good;
  StoreU32(bad.data() + 18, 0);  // width 0
  std::ofstream(dir / "bad.bmp", std::ios::binary)
      .write(reinterpret_cast<const char*>(bad.data()), static_cast<std::streamsize>(bad.size()));

  QImage img = WhiteImage(100, 100);
  {
    QPainter p(&img);
    QtCanvas c(p);
    EXPECT_EQ(c.bitmapSize((dir / "black.bmp").string()), (Size{4, 4}));
    // The 4x4 picture is stretched to 48x48. The right and bottom edges at 58 are exclusive, which
    // makes (57, 57) the last pixel covered.
    EXPECT_TRUE(c.drawBitmap((dir / "black.bmp").string(), {10, 10, 58, 58}));
    EXPECT_FALSE(c.drawBitmap((dir / "bad.bmp").string(), {60, 60, 90, 90}));
    EXPECT_FALSE(c.drawBitmap((dir / "missing.bmp").string(), {60, 60, 90, 90}));
    // The key colour is black and so is the whole picture: the call succeeds, yet the area stays
    // white.
    EXPECT_TRUE(c.drawBitmapKeyed((dir / "black.bmp").string(), {60, 10, 90, 40}, {0, 0, 0}));
  }
  EXPECT_EQ(At(img, 57, 57), (Rgb{0, 0, 0}));
  // This pixel lies inside the rectangle given to both failing calls, so it shows that neither of
  // them painted anything.
  EXPECT_EQ(At(img, 70, 70), (Rgb{255, 255, 255}));
  EXPECT_EQ(At(img, 70, 20), (Rgb{255, 255, 255}));  // keyed out
  EXPECT_TRUE(img.save(QString::fromStdString((dir / "qt_canvas_test.png").string())));
}

}  // namespace
}  // namespace orvo
