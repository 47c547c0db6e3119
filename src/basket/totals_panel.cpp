// Painting the totals panel; it leaves the canvas's font, colours and tools as it found them.
#include "basket/totals_panel.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "basket/basket.h"
#include "basket/money.h"
#include "platform/base/cp1252.h"
#include "serverlink/record_text.h"

namespace orvo {
namespace {

// Distances of the eight rows above the bottom edge: wide, narrow.
constexpr int kRowDistance[8][2] = {
    {204, 201}, {182, 179}, {154, 151}, {127, 124}, {101, 102}, {78, 75}, {53, 51}, {34, 31},
};
constexpr int kWideFrom = 810;
constexpr int kBitmapTopWide = 212, kBitmapTopNarrow = 209;
constexpr int kBitmapRightMargin = 10;
constexpr int kFrameMargin = 6;
constexpr int kFrameBottomMargin = 12;  // room for the second-currency row below the picture
constexpr int kFrameCorner = 20;        // ellipse width: radius 10
constexpr int kTransactionAbove = 22;
constexpr Point kLineCountAt{-28, 30};  // x from the right edge
constexpr Point kTradeSaleAt{108, 38};
constexpr Point kCodeEntryAt{72, 42};
// Room in the wide layout: the basket frame's left edge and its distance from the right edge,
// the right edge of the basket-table column, and the gap kept from each.
constexpr int kBasketFrameLeft = 620, kBasketFrameRightMargin = 18;
constexpr int kColumnRight = 740;
constexpr int kGap = 4;

FontSpec ValueFont(int weight, int height) {
  FontSpec f;
  f.face = "Arial";
  f.height = height;
  f.weight = weight;
  return f;
}

}  // namespace

// Works in two passes: first the full-size place, counted from the right and bottom edges, then,
// for a wide window, a fit between the basket-table column and the basket frame. With W = 1024 and
// H = 768, valuesRight is 957, the bitmap starts at 767, 556 and the frame at 761, which fits, so
// scale stays 1.
TotalsPanelLayout TotalsPanelLayoutFor(int W, int H) {
  TotalsPanelLayout l;
  l.wide = W >= kWideFrom;
  const int col = l.wide ? 0 : 1;
  l.valuesRight = l.wide ? (W - 510) / 2 + 700 : W - 60;
  // Worked back from the values' right edge: the bitmap ends 10 pixels beyond it and is 200 wide,
  // so W = 800 gives valuesRight 740 and left 550.
  int left = l.valuesRight + kBitmapRightMargin - kPanelBitmapSize.w;
  const int top = H - (l.wide ? kBitmapTopWide : kBitmapTopNarrow);
  for (int r = 0; r < 8; ++r) l.rowY[r] = H - kRowDistance[r][col];
  if (l.wide) {
    // Fit the frame between its neighbours, moving and then shrinking it only as needed.
    const int frameW = kPanelBitmapSize.w + 2 * kFrameMargin;
    const int maxRight = W - kBasketFrameRightMargin - kGap;
    // The first candidate is the panel's own place, pulled left if its right side would pass
    // maxRight. At W = 900 that is min(699, 666) = 666.
    int frameLeft = std::min(left - kFrameMargin, maxRight - frameW);
    if (frameLeft < kColumnRight + kGap) {
      // The caller must read this flag and move the column, because the panel is now allowed to
      // lie over the column's place.
      l.besideColumn = false;
      frameLeft = std::max(frameLeft, kBasketFrameLeft + kGap);
      // Shrinking is the last resort, once the frame stands at its leftmost place. At W = 810,
      // frameLeft is 624 and maxRight 788, so scale is 164 / 212, about 0.77.
      if (frameLeft + frameW > maxRight) {
        l.scale = double(maxRight - frameLeft) / frameW;
      }
    }
    // Reads l.scale through the reference at each call, so scale must be final before the first
    // use below.
    const auto scaled = [&l](int v) { return int(std::lround(v * l.scale)); };
    // The bottom edge stays put and a smaller bitmap loses height at the top, which keeps the
    // panel's distance from the window's bottom.
    const int bitmapBottom = top + kPanelBitmapSize.h;
    const int bitmapTop = bitmapBottom - scaled(kPanelBitmapSize.h);
    left = frameLeft + scaled(kFrameMargin);
    l.bitmap = {left, bitmapTop, left + scaled(kPanelBitmapSize.w), bitmapBottom};
    // Replaces the first value, since both the bitmap's edge and its margin may have changed.
    l.valuesRight = l.bitmap.right - scaled(kBitmapRightMargin);
    l.frame = {frameLeft, bitmapTop - scaled(kFrameMargin), l.bitmap.right + scaled(kFrameMargin),
               bitmapBottom + scaled(kFrameBottomMargin)};
    // rowY still holds full-size positions here; subtracting the unscaled top gives the offset
    // inside the bitmap, which is then scaled so that the values stay level with the picture's
    // rows.
    for (int r = 0; r < 8; ++r) l.rowY[r] = bitmapTop + scaled(l.rowY[r] - top);
  } else {
    l.bitmap = {left, top, left + kPanelBitmapSize.w, top + kPanelBitmapSize.h};
    l.frame = {left - kFrameMargin, top - kFrameMargin, l.bitmap.right + kFrameMargin,
               l.bitmap.bottom + kFrameBottomMargin};
  }
  return l;
}

void PaintTotalsPanel(Canvas& c, const Terminal& t, int W, int H) {
  const TotalsPanelLayout l = TotalsPanelLayoutFor(W, H);
  const TransactionRecord& b = t.basket;
  const ParametersRecord& p = t.live;
  const int lines = b.lineCount();

  // Each setter returns the former setting, kept for the restore at the end; a new early return
  // would have to restore them too.
  const TextAlign oldAlign = c.setTextAlign(TextAlign::kRight);
  const bool oldTransparent = c.setTransparent(true);
  const Rgb oldColour = c.setTextColour(kPanelGrey);
  // The negative sign survives the scaling: at a scale of 0.77, -14 becomes -11 and -16 becomes
  // -12.
  const auto fontHeight = [&l](int h) { return int(std::lround(h * l.scale)); };
  const FontHandle valueFont = c.createFont(ValueFont(400, fontHeight(-14)));
  const FontHandle totalFont = c.createFont(ValueFont(700, fontHeight(-16)));
  // When the font could not be created, selecting the current one again changes nothing but still
  // yields the handle to restore.
  const FontHandle oldFont = c.selectFont(valueFont != kNoFont ? valueFont : c.selectedFont());

  // The frame goes down before the bitmap, which would otherwise be covered by the white fill.
  if (l.wide) {
    const Pen oldPen = c.setPen(kBlackPen);
    const Brush oldBrush = c.setBrush(kWhiteBrush);
    c.roundRect(l.frame, kFrameCorner, kFrameCorner);
    c.setPen(oldPen);
    c.setBrush(oldBrush);
  }
  c.drawBitmap(lines > 0 ? kPanelLinesBitmap : kPanelEmptyBitmap, l.bitmap);

  c.setTextAlign(TextAlign::kCentre);
  // The customer associated with the sale, after its number.
  std::string heading = t.numberSign.empty()
                            ? "Transaction: " + std::to_string(p.nextTransactionNumber)
                            : Cp1252ToUtf8(t.numberSign);
  if (b.customerNumber != 0) {
    std::string name = ReadText(b.customerName);
    // Cut while the name is still Windows-1252, where a character is one byte; cutting after the
    // conversion could split a UTF-8 sequence.
    if (name.size() > 20) name.resize(20);
    heading += "  " + Cp1252ToUtf8(name.empty() ? std::to_string(b.customerNumber) : name);
  }
  // The offline sign stands out from the grey of the panel.
  if (!t.numberSign.empty()) c.setTextColour(kOfflineSignRed);
  // The narrow layout draws no frame, but its rectangle is still computed and places this heading.
  c.textOut((l.bitmap.left + l.bitmap.right) / 2, l.frame.top - kTransactionAbove, heading);
  c.setTextColour(kPanelGrey);

  if (lines > 0) {
    c.setTextAlign(TextAlign::kRight);
    const int x = l.valuesRight;
    c.textOut(x, l.rowY[0], FormatMoney(b.totalTaxable));
    c.textOut(x, l.rowY[1], FormatMoney(b.totalNonTaxable));
    c.textOut(x, l.rowY[2], FormatMoney(b.subtotal));
    c.textOut(x, l.rowY[3], FormatMoney(b.totalTax1));
    c.textOut(x, l.rowY[4], FormatMoney(b.totalTax2));
    const float discount = b.totalDiscount;
    // A zero discount leaves its row blank; the other totals are written even when zero.
    if (discount != 0) c.textOut(x, l.rowY[5], "(" + FormatMoney(discount) + ")");
    c.setTextColour(kPanelNearBlack);
    if (totalFont != kNoFont) c.selectFont(totalFont);
    c.textOut(x, l.rowY[6], FormatMoney(b.grandTotal));
    if (valueFont != kNoFont) c.selectFont(valueFont);
    c.setTextColour(kPanelGrey);
    const float rate = p.secondCurrencyRate();
    // Needs both the option and a positive rate, so an unset rate of 0 does not print a zero
    // amount.
    if (p.optionLong(kOptSecondCurrency) != 0 && rate > 0) {
      c.textOut(x, l.rowY[7],
                Cp1252ToUtf8(ReadText(p.secondCurrencySymbol)) +
                    FormatMoney(double(b.grandTotal) * rate));
    }
  }

  c.setTextAlign(TextAlign::kRight);
  if (lines != 0) c.textOut(W + kLineCountAt.x, kLineCountAt.y, std::to_string(lines));
  c.setTextAlign(TextAlign::kLeft);
  c.setTextColour(kPanelNearBlack);
  if (TradePrices(t)) c.textOut(kTradeSaleAt.x, kTradeSaleAt.y, "Trade sale");
  if (CodeEntryMode(t)) {
    c.drawBitmap(kCodeEntryBitmap,
                 {kCodeEntryAt.x, kCodeEntryAt.y, kCodeEntryAt.x + kCodeEntryBitmapSize.w,
                  kCodeEntryAt.y + kCodeEntryBitmapSize.h});
  }

  // The old font is selected again first, so that neither created font is still in use when it is
  // deleted.
  if (oldFont != kNoFont) c.selectFont(oldFont);
  if (valueFont != kNoFont) c.deleteFont(valueFont);
  if (totalFont != kNoFont) c.deleteFont(totalFont);
  c.setTextColour(oldColour);
  c.setTransparent(oldTransparent);
  c.setTextAlign(oldAlign);
}

}  // namespace orvo
