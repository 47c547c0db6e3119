// The main window's two layouts: the switch at client width 809/810 and sample positions.
#include "shell/main_layout.h"

#include <gtest/gtest.h>

#include <algorithm>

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

}  // namespace
}  // namespace orvo
