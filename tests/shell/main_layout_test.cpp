// The main window's two layouts: the switch at client width 809/810 and sample positions.
#include "shell/main_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "basket/totals_panel.h"

namespace orvo {
namespace {

ControlRect Find(const std::vector<ControlRect>& all, int id) {
  auto it = std::find_if(all.begin(), all.end(), [id](const ControlRect& r) { return r.id == id; });
  return it == all.end() ? ControlRect{0, -1, -1, -1, -1} : *it;
}

TEST(MainLayout, WideFromClientWidth810) {
  EXPECT_FALSE(IsWideLayout(809));
  EXPECT_TRUE(IsWideLayout(810));
  // The narrow list follows the right edge; the wide one starts at 622.
  EXPECT_EQ(Find(MainWindowLayout(809, 540), kBasketListControl),
            (ControlRect{kBasketListControl, 529, 65, 262, 220}));
  EXPECT_EQ(Find(MainWindowLayout(810, 540), kBasketListControl),
            (ControlRect{kBasketListControl, 622, 65, 170, 231}));
}

struct Sample {
  int id, x, y, w, h;
};

TEST(MainLayout, SampleOfControlsInBothLayouts) {
  const int W = 1008, H = 650;
  const Sample common[] = {
      {kEntryBoxControl, 20, 68, 172, 32},
      {2442, 200, 34, 48, 48},
      {2459, 260, 34, 48, 48},
      {2426, 20, 118, 68, 40},
      {2413, 237, 166, 68, 40},
      {1008, 237, 214, 68, 40},
      {2431, 325, 35, 54, 54},
      {2439, 435, 145, 54, 54},
      {2440, 325, 200, 54, 54},
      {2430, 380, 200, 54, 54},
      {2441, 435, 200, 54, 54},
  };
  for (int width : {792, W}) {
    const auto all = MainWindowLayout(width, H);
    for (const Sample& s : common)
      EXPECT_EQ(Find(all, s.id), (ControlRect{s.id, s.x, s.y, s.w, s.h}))
          << s.id << " at " << width;
  }
  const Sample wide[] = {
      {2445, 38, 329, 200, 50},     {2448, 38, 515, 200, 50}, {2449, 272, 329, 200, 50},
      {2452, 272, 515, 200, 50},    {2453, 32, 590, 48, 48},  {2456, 80, 590, 48, 48},
      {2455, 380, 590, 48, 48},     {2454, 428, 590, 48, 48}, {2462, 648, H - 204, 92, 92},
      {2460, 648, H - 110, 92, 92}, {2500, 502, 36, 48, 48},  {2508, 502, 516, 48, 48},
      {2509, 562, 36, 48, 48},      {2517, 562, 516, 48, 48}, {2518, 531, 576, 48, 48},
  };
  const auto w = MainWindowLayout(W, H);
  for (const Sample& s : wide)
    EXPECT_EQ(Find(w, s.id), (ControlRect{s.id, s.x, s.y, s.w, s.h})) << s.id;
  EXPECT_EQ(Find(w, kBasketListControl),
            (ControlRect{kBasketListControl, 622, 65, W - 640, H - 309}));

  const Sample narrow[] = {
      {2445, 28, 319, 200, 50},  {2448, 28, 475, 200, 50}, {2449, 232, 319, 200, 50},
      {2452, 232, 475, 200, 50}, {2453, 438, 320, 48, 48}, {2456, 438, 372, 48, 48},
      {2454, 438, 424, 48, 48},  {2455, 438, 476, 48, 48},
  };
  const auto n = MainWindowLayout(792, 534);
  for (const Sample& s : narrow)
    EXPECT_EQ(Find(n, s.id), (ControlRect{s.id, s.x, s.y, s.w, s.h})) << s.id;
  // The selector buttons keep their places in the narrow layout.
  for (int id : SelectorButtonIds()) EXPECT_EQ(Find(n, id).x, -1) << id;
  EXPECT_EQ(SelectorButtonIds().size(), 21u);
}

bool Overlap(const ControlRect& a, const ControlRect& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

bool Inside(const ControlRect& r, int left, int top, int right, int bottom) {
  return r.x >= left && r.y >= top && r.x + r.w <= right && r.y + r.h <= bottom;
}

// From the smallest wide width up, every control and the painted totals panel (its frame and
// the "Transaction" line above it) lie inside the client area, clear of each other.
TEST(MainLayout, WideLayoutFitsFromItsSmallestWidth) {
  const int H = 690;  // the client of the largest window
  constexpr int kTotalsPanel = 1, kTransactionLine = 2;
  for (int W : {810, 850, 858, 900, 960, 981, 982, 997, 998, 1024, 1280}) {
    SCOPED_TRACE("client width " + std::to_string(W));
    std::vector<ControlRect> all = MainWindowLayout(W, H);
    const TotalsPanelLayout p = TotalsPanelLayoutFor(W, H);
    const ControlRect panel{kTotalsPanel, p.frame.left, p.frame.top, p.frame.width(),
                            p.frame.height()};
    const int centre = (p.bitmap.left + p.bitmap.right) / 2;
    all.push_back(panel);
    all.push_back({kTransactionLine, centre - 65, p.frame.top - 22, 130, 16});
    // The panel and its line stay inside the frame around the basket list.
    EXPECT_TRUE(Inside(panel, 620, 8, W - 18, H - 8));
    EXPECT_TRUE(Inside(all.back(), 620, 8, W - 18, H - 8));
    EXPECT_GE(p.bitmap.width(), 150);  // still readable
    for (std::size_t i = 0; i < all.size(); ++i) {
      EXPECT_TRUE(Inside(all[i], 0, 0, W, H)) << all[i].id;
      for (std::size_t j = i + 1; j < all.size(); ++j)
        EXPECT_FALSE(Overlap(all[i], all[j])) << all[i].id << " and " << all[j].id;
    }
  }
}

}  // namespace
}  // namespace orvo
