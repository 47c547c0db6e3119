// The common set-up and shared blocks of the invoice layouts.
#include "printing/invoice_sheet.h"

#include <algorithm>
#include <cstdint>

#include "basket/money.h"
#include "platform/base/cp1252.h"
#include "platform/gdi/bmp_header.h"
#include "platform/ui/ui.h"
#include "printing/barcode.h"
#include "printing/invoice_terms.h"
#include "printing/print_format.h"
#include "printing/receipt_elements.h"
#include "serverlink/logon.h"
#include "serverlink/record_text.h"

namespace orvo {

namespace {

// The A4 page at 600 dots per inch stands in for a printer that reports no page.
constexpr int kDefaultLineHeight = 100;
constexpr int kDefaultCharWidth = 40;
constexpr int kDefaultCentre = 2480;
constexpr int kDefaultVertRes = 7016;
constexpr int kDefaultDpi = 600;

// Negative height asks for the character height without the font's internal leading, which is how
// a point size is meant. 9 points at 600 dots per inch gives -75, and the 18 points of a title
// give -150.
FontSpec InvoiceFont(int lpy, int points, int weight) {
  FontSpec f;
  f.face = "Arial";
  f.height = -MulDiv(points, lpy, 72);
  f.width = 0;
  f.weight = weight;
  return f;
}

// Without a dialog host the message is dropped and the page is still drawn.
void Report(const InvoiceInputs& in, const char* text) {
  if (in.receipt.ui) in.receipt.ui->messageBox(Owner::kMainWindow, text, "Problem");
}

}  // namespace

std::string SaleTimeText(const TransactionRecord& s) {
  return ReadText(s.time) + "  " + ReadText(s.date);
}

std::string AssociateText(const ParametersRecord& p) {
  return "Associate: " + LoggedOnOperatorName(p);
}

std::string Number(std::int64_t n) { return std::to_string(n); }

// Sets up the canvas and derives the geometry the layouts draw by. The order matters: the
// resolution sizes the fonts, and the regular font must be selected before the metrics are read,
// because the line height L and character width W come from whatever font is selected. If that
// font cannot be made, they are those of the font already on the canvas.
InvoiceSheet::InvoiceSheet(Canvas& c, const InvoiceInputs& in, bool report) : c_(c), in_(in) {
  // Taken before the first selectFont, so that the destructor can put it back.
  original_ = c_.selectedFont();
  const int lpy = c_.deviceCaps(DeviceCap::kLogPixelsY);
  g_.LPY = lpy > 0 ? lpy : kDefaultDpi;

  regular_ = c_.createFont(InvoiceFont(g_.LPY, 9, 400));
  if (regular_ == kNoFont) {
    if (report) Report(in_, "Unable set font");
  } else {
    c_.selectFont(regular_);
  }
  bold_ = c_.createFont(InvoiceFont(g_.LPY, 9, 700));

  const TextMetrics tm = c_.textMetrics();
  g_.L = tm.height + tm.externalLeading;
  g_.W = tm.aveCharWidth;
  if (g_.L <= 0) {
    // Without metrics the character width is missing too, and the code column would run
    // into the descriptions.
    g_.L = kDefaultLineHeight;
    g_.W = kDefaultCharWidth;
    if (report) Report(in_, "Printer detail unavailable, using defaults");
  }
  const int horzRes = c_.deviceCaps(DeviceCap::kHorzRes);
  const int vertRes = c_.deviceCaps(DeviceCap::kVertRes);
  g_.C = horzRes > 0 ? horzRes / 2 : kDefaultCentre;
  g_.V = vertRes > 0 ? vertRes : kDefaultVertRes;
  g_.PX = c_.deviceCaps(DeviceCap::kPhysicalOffsetX);
  g_.PY = c_.deviceCaps(DeviceCap::kPhysicalOffsetY);
  // H, F and R come from the values above: a page height of 7016 gives H = 350, F is the height
  // less the vertical offset, and R is the width less the horizontal one. An odd width loses one
  // dot, since C is already halved: 4961 gives C = 2480 and 2 * C = 4960.
  g_.H = (g_.V * 2) / 40;
  g_.F = g_.V - g_.PY;
  g_.R = 2 * g_.C - g_.PX;

  // Every band and bar is filled with this brush, so code that changes it has to put it back, as
  // itemBox does.
  c_.setBrush(kInvoiceGreyBrush);
  previousPen_ = c_.setPen(kBlackPen);
  previousTransparent_ = c_.setTransparent(false);
  c_.setTextAlign(TextAlign::kLeft);
}

InvoiceSheet::~InvoiceSheet() {
  // The original font goes back first: GDI does not delete a font that is still selected.
  c_.selectFont(original_);
  if (regular_ != kNoFont) c_.deleteFont(regular_);
  if (bold_ != kNoFont) c_.deleteFont(bold_);
  c_.setBrush(kWhiteBrush);
  c_.setPen(previousPen_);
  c_.setTransparent(previousTransparent_);
}

void InvoiceSheet::regular() {
  if (regular_ != kNoFont) c_.selectFont(regular_);
}

// Also switches to a transparent background, so that text on a grey band does not paint a box
// behind itself. regular() does not undo this; the mode lasts until the sheet is destroyed.
void InvoiceSheet::bold() {
  if (bold_ != kNoFont) c_.selectFont(bold_);
  c_.setTransparent(true);
}

// Sets the alignment on each call, so nothing depends on what was drawn before, such as the
// barcode, which leaves it centred.
void InvoiceSheet::text(TextAlign align, int x, int y, std::string_view cp1252) {
  c_.setTextAlign(align);
  c_.textOut(x, y, Cp1252ToUtf8(cp1252));
}

// Measures in the selected font, so choose the font first. The cut is made on the single-byte text
// and converted again each time, so it cannot split a UTF-8 sequence. A width below zero leaves an
// empty text.
void InvoiceSheet::fitted(TextAlign align, int x, int y, std::string_view cp1252, int width) {
  std::string utf8 = Cp1252ToUtf8(cp1252);
  if (c_.textWidth(utf8) > width) {
    std::string_view cut = cp1252;
    while (!cut.empty() && c_.textWidth(Cp1252ToUtf8(cut)) > width) cut.remove_suffix(1);
    utf8 = Cp1252ToUtf8(cut);
  }
  c_.setTextAlign(align);
  c_.textOut(x, y, utf8);
}

// A width of 0 or less means no limit, so a caller with a computed width must keep it at 1 or
// more, as Invoice 2 does. Afterwards the regular font is selected, whichever was selected before.
void InvoiceSheet::title(TextAlign align, int x, int y, std::string_view cp1252, int width) {
  const FontHandle font = c_.createFont(InvoiceFont(g_.LPY, 18, 700));
  if (font != kNoFont) c_.selectFont(font);
  if (width > 0) {
    fitted(align, x, y, cp1252, width);
  } else {
    text(align, x, y, cp1252);
  }
  if (regular_ != kNoFont) {
    c_.selectFont(regular_);
  } else {
    c_.selectFont(original_);
  }
  if (font != kNoFont) c_.deleteFont(font);
}

void InvoiceSheet::letterhead(int x, int y, int height) {
  auto bmp = ReadBmpFile(in_.letterhead);
  // A missing or unreadable picture just leaves the space empty; a height of 0 would divide by
  // zero below.
  if (!bmp.ok() || bmp->width == 0 || bmp->height == 0) return;
  // A picture far wider than tall would cover the page across; it stops at the page width.
  const std::int64_t width =
      std::min<std::int64_t>(static_cast<std::int64_t>(height) * bmp->width / bmp->height,
                             2 * static_cast<std::int64_t>(g_.C));
  c_.drawBitmap(in_.letterhead.string(), Rect{x, y, x + static_cast<int>(width), y + height});
}

void InvoiceSheet::headingLines() {
  // Rows follow the position in this list, not the element number: 0, 1, 2 and 5 land on rows 5 to
  // 8.
  const int elements[] = {0, 1, 2, 5};
  for (int k = 0; k < 4; ++k) {
    DrawElement(c_, in_.receipt, elements[k], g_.L, g_.C, 5 + k, ElementMode::kFixed);
  }
}

void InvoiceSheet::barcode() { DrawBarcode(c_, in_.receipt.ui, in_.s().number, 0); }

void InvoiceSheet::signatures(const char* left1, const char* left2, const char* right1,
                              const char* right2) {
  const int upper = g_.F - 4 * g_.L - 10;
  const int lower = g_.F - 5 * g_.L / 2;
  text(TextAlign::kLeft, g_.PX + 60, upper, left1);
  text(TextAlign::kLeft, g_.PX + 60, lower, left2);
  text(TextAlign::kRight, g_.R - 60, upper, right1);
  text(TextAlign::kRight, g_.R - 60, lower, right2);
}

void InvoiceSheet::totalsBox() {
  // The line runs 20 past the lower bar's top edge, which is that bar's full height. The box is
  // one inch high, as LPY is dots per inch.
  c_.moveTo(g_.C, g_.F - 2 * g_.LPY);
  c_.lineTo(g_.C, g_.F - g_.LPY + 20);
  bar(g_.F - 2 * g_.LPY);
  bar(g_.F - g_.LPY);
}

// Drawn as four lines because a rectangle would be filled and cover what is already printed
// inside. The black pen is put back for the lines and bands that follow.
void InvoiceSheet::frame(int top) {
  const int left = g_.PX + 10, right = g_.R - 20, bottom = g_.F - 10;
  c_.setPen(kFramePen);
  c_.moveTo(left, top);
  c_.lineTo(right, top);
  c_.moveTo(left, top);
  c_.lineTo(left, bottom);
  c_.moveTo(right, top);
  c_.lineTo(right, bottom);
  c_.moveTo(left, bottom);
  c_.lineTo(right, bottom);
  c_.setPen(kBlackPen);
}

void InvoiceSheet::frameLineAcross(int y) {
  c_.setPen(kFramePen);
  c_.moveTo(g_.PX + 10, y);
  c_.lineTo(g_.R - 20, y);
  c_.setPen(kBlackPen);
}

void InvoiceSheet::band(int top, int bottom) {
  c_.rectangle(Rect{g_.PX + 10, top, g_.R - 20, bottom});
}

// The layouts subtract this height of 20 when they work out the rows of the last page, so the two
// must change together.
void InvoiceSheet::bar(int y) { band(y, y + 20); }

void InvoiceSheet::lineAcross(int y) {
  c_.moveTo(g_.PX + 10, y);
  c_.lineTo(g_.R - 20, y);
}

void InvoiceSheet::columnLine(int top, int bottom) {
  c_.moveTo(columnLineX(), top);
  c_.lineTo(columnLineX(), bottom);
}

// Leaves the bold font selected, so the layouts add their other captions on row 18 before calling
// regular().
void InvoiceSheet::columnHead() {
  const int L = g_.L;
  band(17 * L + L / 2, 19 * L + L / 2);
  bold();
  text(TextAlign::kLeft, g_.PX + 40, 18 * L, "DESCRIPTION");
}

// Filled white, so it must be drawn before the table's text. It starts where the band of
// columnHead ends.
void InvoiceSheet::itemBox(int left, int bottom) {
  const Brush previous = c_.setBrush(kWhiteBrush);
  c_.rectangle(Rect{left, 19 * g_.L + g_.L / 2, g_.R - 20, bottom});
  c_.setBrush(previous);
}

// Returns the rows used, which must agree with RowsOf, since the page plan and some table feet are
// computed from that. With firstRow 21 and groups of 1, 3 and 1, the groups start on rows 21, 22
// and 24, and 4 is returned.
int InvoiceSheet::itemTable(const std::vector<LineGroup>& groups, const PageSpan& span,
                            const TableStyle& style) {
  const TransactionRecord& s = in_.s();
  const int L = g_.L;
  // Left-aligned amounts take the code column's place, so the layouts that use them ask for no
  // codes.
  const int amountX = style.amountAlign == TextAlign::kRight ? g_.R - 60 : codeX();
  // A description wider than its column stops short of the column line.
  const int descriptionWidth = columnLineX() - descriptionX() - std::max(1, g_.W / 2);
  int used = 0;
  for (int k = span.first; k < span.first + span.count; ++k) {
    const LineGroup& group = groups[static_cast<std::size_t>(k)];
    const int i = group.line;
    const int y = (style.firstRow + used) * L;
    const double price = static_cast<double>(s.nonTaxable[i]) + static_cast<double>(s.taxable[i]);
    fitted(TextAlign::kLeft, descriptionX(), y, ReadText(s.descriptions[i]), descriptionWidth);
    const std::int64_t item = s.itemNumbers[i];
    if (style.code == CodeColumn::kNumber ||
        (style.code == CodeColumn::kNumberOrDash && item != 0)) {
      text(TextAlign::kLeft, codeX(), y, Number(item));
    } else if (style.code == CodeColumn::kNumberOrDash) {
      text(TextAlign::kLeft, codeX(), y, "-");
    }
    if (group.count == 1) {
      text(style.amountAlign, amountX, y, FormatMoney(price));
      used += 1;
      continue;
    }
    // A repeated item has its amount on this second row only: 3 at 2.50 shows the count and unit
    // price on the left and 7.50 in the amount column.
    text(TextAlign::kLeft, descriptionX(), y + L, Number(group.count) + " @ " + FormatMoney(price));
    text(style.amountAlign, amountX, y + L, FormatMoney(group.count * price));
    used += 2;
  }
  return used;
}

void InvoiceSheet::bottomBox(const std::array<std::string, 4>& captions,
                             const std::array<std::string, 4>& values) {
  const TransactionRecord& s = in_.s();
  const ParametersRecord& p = in_.p();
  const int L = g_.L, C = g_.C;
  // The first row starts 20 below the upper bar. Both tax rows are printed even when zero, and the
  // space under them is where Invoice 1 and Invoice 2 write the TOTAL.
  const int y0 = g_.F - 2 * g_.LPY + 40;
  // Values stop short of the box's middle line.
  const int valueWidth = C - 20 - C / 2;
  const float money[] = {s.totalNonTaxable, s.totalTaxable, s.totalDiscount, s.subtotal};
  const char* const moneyCaptions[] = {"NON TX", "TAXABLE", "DISCOUNT", "SUBTOTAL"};
  for (int k = 0; k < 4; ++k) {
    const int y = y0 + k * L;
    text(TextAlign::kLeft, g_.PX + 60, y, captions[static_cast<std::size_t>(k)]);
    fitted(TextAlign::kLeft, C / 2, y, values[static_cast<std::size_t>(k)], valueWidth);
    text(TextAlign::kLeft, C + 30, y, moneyCaptions[k]);
    text(TextAlign::kRight, 3 * C / 2 - 40, y, FormatMoney(money[k]));
  }
  text(TextAlign::kLeft, 3 * C / 2 + 40, y0, TaxName(p, 1));
  text(TextAlign::kRight, g_.R - 60, y0, FormatMoney(s.totalTax1));
  text(TextAlign::kLeft, 3 * C / 2 + 40, y0 + L, TaxName(p, 2));
  text(TextAlign::kRight, g_.R - 60, y0 + L, FormatMoney(s.totalTax2));
}

// Takes rows D + 24 to D + 31, and an empty address field keeps its row. The last-page room in
// Invoice 1 and the delivery note counts on this: the first passes E + 1, so its terms fall on E +
// 32, and the second puts its balances on D + 32 and D + 33.
void InvoiceSheet::customerBlock(int D) {
  const TransactionRecord& s = in_.s();
  const int L = g_.L, x = g_.PX + 40;
  text(TextAlign::kLeft, x, (D + 24) * L, "Customer ID: " + Number(s.customerNumber));
  text(TextAlign::kLeft, x, (D + 25) * L, ReadText(s.customerName));
  text(TextAlign::kLeft, x, (D + 26) * L, ReadText(s.customerRoad));
  text(TextAlign::kLeft, x, (D + 27) * L, ReadText(s.customerArea));
  text(TextAlign::kLeft, x, (D + 28) * L, ReadText(s.customerTown));
  text(TextAlign::kLeft, x, (D + 29) * L, ReadText(s.customerPostCode));
  lineAcross((D + 30) * L + L / 2);
  text(TextAlign::kLeft, x, (D + 31) * L, InvoiceTermsText(in_.p(), in_.customerTerms));
}

void InvoiceSheet::pageNumber(TextAlign align, int x, int y, int page, int pages) {
  // A single page carries no number. `page` counts from 0, so page 0 of 3 prints "Page 1 of 3".
  if (pages < 2) return;
  text(align, x, y, "Page " + Number(page + 1) + " of " + Number(pages));
}

}  // namespace orvo
