// The main window's layout tables.
#include "shell/main_layout.h"

#include <algorithm>

#include "basket/totals_panel.h"

namespace orvo {
namespace {

// Controls that never move: entry box, the two big buttons, the 68 x 40 rows, the keypad.
constexpr ControlRect kFixed[] = {
    {kEntryBoxControl, 20, 68, 172, 32},
    {2442, 200, 34, 48, 48},   // add item
    {2459, 260, 34, 48, 48},   // cash
    {2426, 20, 118, 68, 40},   // customer credit
    {2427, 92, 118, 68, 40},   // weight
    {2408, 164, 118, 68, 40},  // split
    {2428, 237, 118, 68, 40},  // EFT
    {2415, 20, 166, 68, 40},   // void
    {2425, 92, 166, 68, 40},   // empty basket
    {2410, 164, 166, 68, 40},  // drawer
    {2413, 237, 166, 68, 40},  // trade toggle
    {2417, 20, 214, 68, 40},   // repeat
    {1081, 92, 214, 68, 40},   // note
    {2458, 164, 214, 68, 40},  // refund
    {1008, 237, 214, 68, 40},  // price adjust
    {2431, 325, 35, 54, 54},   // keypad 1
    {2432, 380, 35, 54, 54},
    {2433, 435, 35, 54, 54},
    {2434, 325, 90, 54, 54},
    {2435, 380, 90, 54, 54},
    {2436, 435, 90, 54, 54},
    {2437, 325, 145, 54, 54},
    {2438, 380, 145, 54, 54},
    {2439, 435, 145, 54, 54},  // keypad 9
    {2440, 325, 200, 54, 54},  // clear
    {2430, 380, 200, 54, 54},  // keypad 0
    {2441, 435, 200, 54, 54},  // erase
};

constexpr int kFirstItemButton = 2445;
constexpr int kScrollBack = 2453, kNextCategory = 2454, kPreviousCategory = 2455,
              kScrollForward = 2456;
constexpr int kSelectBySku = 2460, kBasketTable = 2462;
constexpr int kFirstCategory = 2500, kAllCategories = 2518;

// Where the totals panel needs the basket-table column's place, the two buttons go side by
// side under the line of the item frame, between the scroll and the category arrows.
constexpr int kArrowsLeftEnd = 128, kArrowsRightStart = 380;
constexpr int kUnderLine = 584;
constexpr int kColumnButton = 92, kColumnGap = 8;

void MoveColumnUnderItems(std::vector<ControlRect>& all, int H) {
  const int x = (kArrowsLeftEnd + kArrowsRightStart - 2 * kColumnButton - kColumnGap) / 2;
  const int y = std::max(kUnderLine, H - 8 - 4 - kColumnButton);
  for (ControlRect& r : all) {
    if (r.id == kBasketTable) r = {r.id, x, y, kColumnButton, kColumnButton};
    if (r.id == kSelectBySku)
      r = {r.id, x + kColumnButton + kColumnGap, y, kColumnButton, kColumnButton};
  }
}

}  // namespace

std::vector<ControlRect> MainWindowLayout(int W, int H) {
  std::vector<ControlRect> out(std::begin(kFixed), std::end(kFixed));
  if (IsWideLayout(W)) {
    out.push_back({kBasketListControl, 622, 65, W - 640, H - 309});
    for (int k = 0; k < 8; ++k)
      out.push_back({kFirstItemButton + k, k < 4 ? 38 : 272, 329 + 62 * (k % 4), 200, 50});
    out.push_back({kScrollBack, 32, 590, 48, 48});
    out.push_back({kScrollForward, 80, 590, 48, 48});
    out.push_back({kPreviousCategory, 380, 590, 48, 48});
    out.push_back({kNextCategory, 428, 590, 48, 48});
    for (const ControlRect& r : SelectorPlaces(H)) out.push_back(r);
    if (!TotalsPanelLayoutFor(W, H).besideColumn) MoveColumnUnderItems(out, H);
  } else {
    out.push_back({kBasketListControl, W - 280, 65, 262, H - 320});
    for (int k = 0; k < 8; ++k)
      out.push_back({kFirstItemButton + k, k < 4 ? 28 : 232, 319 + 52 * (k % 4), 200, 50});
    out.push_back({kScrollBack, 438, 320, 48, 48});
    out.push_back({kScrollForward, 438, 372, 48, 48});
    out.push_back({kNextCategory, 438, 424, 48, 48});
    out.push_back({kPreviousCategory, 438, 476, 48, 48});
  }
  return out;
}

std::vector<ControlRect> SelectorPlaces(int H) {
  std::vector<ControlRect> out;
  out.push_back({kBasketTable, 648, H - 204, 92, 92});
  out.push_back({kSelectBySku, 648, H - 110, 92, 92});
  for (int i = 0; i < 9; ++i) out.push_back({kFirstCategory + i, 502, 36 + 60 * i, 48, 48});
  for (int i = 9; i < 18; ++i) out.push_back({kFirstCategory + i, 562, 60 * i - 504, 48, 48});
  out.push_back({kAllCategories, 531, 576, 48, 48});
  return out;
}

std::vector<int> SelectorButtonIds() {
  std::vector<int> ids{kBasketTable, kSelectBySku};
  for (int id = kFirstCategory; id <= kAllCategories; ++id) ids.push_back(id);
  return ids;
}

}  // namespace orvo
