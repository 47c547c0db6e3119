// The totals panel of the main window, painted on any Canvas: the eight value rows at their
// distances above the bottom edge, right-aligned, over the panel bitmap; the transaction
// number above it; the line count, "Trade sale" and the code-entry indicator near the top.
//
// Geometry for a client area W x H (wide when W >= 810):
//   values' right edge R = (W - 510) / 2 + 700 (wide) or W - 60 (narrow)
//   panel bitmap 200 x 189 at (R - 190, H - 212) wide, (R - 190, H - 209) narrow; the value
//   rows (14-pixel Arial, the grand total 16-pixel bold) then have their tops at y 8, 30, 58,
//   85, 111 (107 narrow), 134, 159, 178 inside the bitmap and end 10 pixels left of its right
//   edge, so its labels belong at its left side on the same rows.
//   wide only: a white rounded rectangle (corner radius 10) 6 pixels around the bitmap, 12
//   below it (the second-currency row lies under the picture)
//   "Transaction: %d" centred over the bitmap, 22 pixels above its frame
//   line count "%d" right-aligned at (W - 28, 30); "Trade sale" at (108, 38);
//   code-entry indicator 26 x 8 at (72, 42)
// The wide panel stays inside the basket frame (x 620 .. W - 18). Where its place would run
// past the frame's right edge it moves left; where that would put it over the basket-table
// column (x 648 .. 740) the column moves away (the shell's layout) and the panel keeps only
// off the frame; where even the frame is narrower than the panel, the panel, its rows and its
// fonts shrink to fit. From a client width of 998 upward nothing moves.
#pragma once

#include "platform/gdi/canvas.h"
#include "serverlink/terminal.h"

namespace orvo {

inline constexpr const char* kPanelEmptyBitmap = ":/bitmaps/panel_empty.png";
inline constexpr const char* kPanelLinesBitmap = ":/bitmaps/panel_lines.png";
inline constexpr const char* kCodeEntryBitmap = ":/bitmaps/code_entry.png";
inline constexpr Size kPanelBitmapSize{200, 189};
inline constexpr Size kCodeEntryBitmapSize{26, 8};
inline constexpr Rgb kPanelGrey{100, 100, 100};
inline constexpr Rgb kPanelNearBlack{20, 20, 20};
inline constexpr Rgb kOfflineSignRed{190, 0, 0};

struct TotalsPanelLayout {
  bool wide = false;
  int valuesRight = 0;
  Rect bitmap;  // where the panel bitmap goes
  Rect frame;   // the white rounded rectangle (wide layout only)
  int rowY[8] = {};
  bool besideColumn = true;  // wide: the basket-table column keeps its place beside the panel
  double scale = 1.0;        // below 1 where the basket frame is narrower than the panel
};
TotalsPanelLayout TotalsPanelLayoutFor(int clientWidth, int clientHeight);

void PaintTotalsPanel(Canvas& c, const Terminal& t, int clientWidth, int clientHeight);

}  // namespace orvo
