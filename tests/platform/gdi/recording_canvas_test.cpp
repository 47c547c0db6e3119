// RecordingCanvas: its metrics rule, alignment, mapping mode, wrapping and font handles.
#include "doubles/recording_canvas.h"

#include <gtest/gtest.h>

#include "platform/gdi/text_wrap.h"

namespace orvo {
namespace {

// Checks the canvas double that other tests can draw on without a real device: each drawing call
// is kept as a DrawOp with its rectangle in device units. Text sizes come from a fixed rule based
// on the font height, so expected rectangles can be worked out by hand. A font of height -20 has a
// cell of 20 + 5 = 25 and characters 10 wide. The line-breaking function WrapText is also tested
// on its own, with a simple measure in place of a canvas.
TEST(RecordingCanvas, MetricsFollowTheRule) {
  RecordingCanvas c;
  EXPECT_EQ(c.textMetrics().height, 16);  // the default font
  FontSpec f;
  f.height = -20;
  const FontHandle h = c.createFont(f);
  ASSERT_NE(h, kNoFont);
  EXPECT_EQ(c.selectFont(h), kDefaultFont);
  const TextMetrics m = c.textMetrics();
  EXPECT_EQ(m.height, 25);
  EXPECT_EQ(m.ascent + m.descent, m.height);
  EXPECT_EQ(m.internalLeading, 5);
  EXPECT_EQ(m.externalLeading, 3);
  EXPECT_EQ(m.aveCharWidth, 10);
  EXPECT_EQ(c.textWidth("abc"), 30);
  // The string has five bytes but three characters, hence 3 * 10.
  EXPECT_EQ(c.textWidth("\xc3\xa9t\xc3\xa9"), 30);  // code points, not bytes
}

TEST(RecordingCanvas, TextBoundsFollowTheAlignment) {
  RecordingCanvas c;  // default font: cell 16, character width 6
  c.setTextAlign(TextAlign::kRight);
  c.textOut(100, 10, "12.50");
  c.setTextAlign(TextAlign::kCentre);
  c.textOut(100, 30, "ab");
  c.setTextAlign(TextAlign::kLeft);
  c.setTextColour({1, 2, 3});
  c.setTransparent(true);
  c.textOut(5, 50, "x");
  ASSERT_EQ(c.texts().size(), 3u);
  // Five characters of 6 make 30, so right alignment at 100 starts at 70. The centred "ab" is 12
  // wide and reaches 6 to either side of 100.
  EXPECT_EQ(c.texts()[0]->device, (Rect{70, 10, 100, 26}));
  EXPECT_EQ(c.texts()[1]->device, (Rect{94, 30, 106, 46}));
  const DrawOp* x = c.findText("x");
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(x->device, (Rect{5, 50, 11, 66}));
  EXPECT_EQ(x->textColour, (Rgb{1, 2, 3}));
  EXPECT_TRUE(x->transparent);
}

TEST(RecordingCanvas, HiMetricIsHundredthsOfMillimetresUpwards) {
  RecordingCanvas c;
  c.usePrinterPage(600);
  EXPECT_EQ(c.setMapMode(MapMode::kHiMetric), MapMode::kText);
  // At 600 dpi, 600 pixels are one inch, or 2540 units; y changes sign because logical y grows
  // upwards.
  EXPECT_EQ(c.deviceToLogical({600, 600}), (Point{2540, -2540}));
  EXPECT_EQ(c.logicalToDevice({254, -508}), (Point{60, 120}));
  c.setBrush(kBlackBrush);
  c.rectangle({0, -100, 40, -1100});  // 0.4 mm wide, 10 mm tall, 1 mm below the top
  const DrawOp& r = c.ops().back();
  // Edges are rounded to the nearest pixel: 100 * 600 / 2540 = 23.6 gives 24, 40 units give 9.4
  // and so 9, and 1100 units give 259.8 and so 260.
  EXPECT_EQ(r.device, (Rect{0, 24, 9, 260}));
  EXPECT_EQ(r.brush, kBlackBrush);
  EXPECT_EQ(c.setMapMode(MapMode::kText), MapMode::kHiMetric);
}

TEST(RecordingCanvas, TextBoxWrapsAtBlanksAndReportsItsHeight) {
  RecordingCanvas c;  // character width 6, cell 16
  // The box holds 60 / 6 = 10 characters a line. "Thank you" takes 9, while "for shopping" would
  // need 12 and is split.
  const int h = c.drawTextBox({0, 0, 60, 32}, "Thank you for shopping here", {TextAlign::kCentre});
  const DrawOp& box = c.ops().back();
  EXPECT_EQ(box.lines, (std::vector<std::string>{"Thank you", "for", "shopping", "here"}));
  EXPECT_EQ(h, 64);  // all four lines, though only two fit
  EXPECT_EQ(box.visibleLines, 2);
  EXPECT_EQ(box.align, TextAlign::kCentre);
}

TEST(TextWrap, BreaksAtLineBreaksAndKeepsLongWordsWhole) {
  // Each byte counts as one unit, so the widths below are numbers of characters.
  auto measure = [](std::string_view s) { return static_cast<int>(s.size()); };
  EXPECT_EQ(WrapText("a\r\nb", 10, true, measure), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(WrapText("abcdefghijkl xy", 5, true, measure),
            (std::vector<std::string>{"abcdefghijkl", "xy"}));
  // "aa bb" is exactly 5 wide, so a line that just reaches the limit still fits. With wrapping
  // off, the same text stays on one line.
  EXPECT_EQ(WrapText("aa bb cc", 5, true, measure), (std::vector<std::string>{"aa bb", "cc"}));
  EXPECT_EQ(WrapText("aa bb cc", 5, false, measure), (std::vector<std::string>{"aa bb cc"}));
}

TEST(RecordingCanvas, FontHandlesAreChecked) {
  RecordingCanvas c;
  const FontHandle a = c.createFont({});
  // An unknown handle is refused and leaves the current selection as it was.
  EXPECT_EQ(c.selectFont(999), kNoFont);
  EXPECT_EQ(c.selectedFont(), kDefaultFont);
  c.selectFont(a);
  EXPECT_FALSE(c.deleteFont(a));  // selected
  EXPECT_FALSE(c.deleteFont(kDefaultFont));
  c.selectFont(kDefaultFont);
  EXPECT_TRUE(c.deleteFont(a));
  EXPECT_EQ(c.liveFonts(), 0);
  c.failFontCreation(true);
  EXPECT_EQ(c.createFont({}), kNoFont);
}

TEST(RecordingCanvas, BitmapsFromResourcesAndMissingFiles) {
  RecordingCanvas c;
  c.setResourceSize(":/bitmaps/panel_empty.png", {200, 189});
  EXPECT_EQ(c.bitmapSize(":/bitmaps/panel_empty.png"), (Size{200, 189}));
  EXPECT_TRUE(c.drawBitmap(":/bitmaps/panel_empty.png", {10, 10, 210, 199}));
  // A failed draw is recorded all the same, with `loaded` false, so a test can see that it was
  // tried.
  EXPECT_FALSE(c.drawBitmap("/nonexistent/STOCK1.bmp", {0, 0, 48, 48}));
  EXPECT_FALSE(c.ops().back().loaded);
}

}  // namespace
}  // namespace orvo
