// The client area's own painting on a RecordingCanvas: the keypad frame and the "item"
// picture always, the basket and item-button frames and the rule of each layout.
#include <gtest/gtest.h>

#include "doubles/recording_canvas.h"
#include "shell/qt/client_area.h"

namespace orvo {
namespace {

std::vector<Rect> RoundRects(const RecordingCanvas& c) {
  std::vector<Rect> out;
  for (const DrawOp* op : c.ofKind(DrawOp::Kind::kRoundRect)) {
    EXPECT_EQ(op->cornerWidth, 10);
    EXPECT_EQ(op->brush.colour, (Rgb{255, 255, 255}));
    out.push_back(op->rect);
  }
  return out;
}

TEST(ClientPaint, WideLayoutFramesAndRule) {
  RecordingCanvas c;
  PaintClientArea(c, 1024, 690);
  EXPECT_EQ(RoundRects(c),
            (std::vector<Rect>{{322, 33, 492, 256}, {620, 8, 1006, 682}, {20, 313, 492, 682}}));
  auto lines = c.ofKind(DrawOp::Kind::kLine);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]->at, (Point{40, 580}));
  EXPECT_EQ(lines[0]->to, (Point{468, 580}));
  auto bitmaps = c.ofKind(DrawOp::Kind::kBitmap);
  ASSERT_EQ(bitmaps.size(), 1u);
  EXPECT_EQ(bitmaps[0]->text, ":/bitmaps/item.png");
  EXPECT_EQ(bitmaps[0]->rect, (Rect{20, 20, 192, 68}));
}

TEST(ClientPaint, NarrowLayoutFramesWithoutRule) {
  RecordingCanvas c;
  PaintClientArea(c, 809, 540);
  EXPECT_EQ(RoundRects(c),
            (std::vector<Rect>{{322, 33, 492, 256}, {528, 8, 791, 532}, {20, 313, 492, 531}}));
  EXPECT_TRUE(c.ofKind(DrawOp::Kind::kLine).empty());
}

}  // namespace
}  // namespace orvo
