// Standard and custom till receipts.
#include "printing/till_receipt.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "platform/base/cp1252.h"
#include "platform/base/number_text.h"
#include "platform/gdi/bmp_header.h"
#include "platform/ui/ui.h"
#include "printing/barcode.h"
#include "printing/document_kinds.h"
#include "printing/line_groups.h"
#include "printing/print_format.h"
#include "printing/receipt_elements.h"
#include "serverlink/record_text.h"

namespace orvo {

namespace {

// Draws a receipt from top to bottom on a canvas page. DrawReceipt selects the font, measures it
// through PageGeometry::Of and runs DrawStandard or DrawCustom. Both begin with an optional logo,
// whose height in rows, B, shifts what follows, then print a heading block, the items through
// DrawItems and the totals, and end with a barcode or blank rows. The standard layout counts rows
// as it goes; the custom one reads them from the settings and tracks the lowest row of each block,
// so that the next block starts beneath it.
constexpr const char* kDoubleRule = "========================";
constexpr const char* kSingleRule = "------------------------";
constexpr int kCutLength = 20;
constexpr int kFooterRows = 4;
// A feed count from the server beyond this is taken as this many rows.
constexpr int kMaxFeedLines = 100;

// Filled by each layout before it calls DrawItems; leftX and rightX are read only when centred is
// false.
struct ItemStyle {
  bool centred = false;
  bool cut = false;
  bool exclusive = false;   // price = non-taxable + taxable amount
  bool markExempt = false;  // "E  " before amounts of lines without taxable amount
  int leftX = 0;
  int rightX = 0;
};

std::string Amount(double v, bool exempt) { return CFormat(exempt ? "E  %.2f" : "%.2f", v); }

// Draws the item groups from `row`; returns the row after the last one.
int DrawItems(Canvas& c, const ReceiptInputs& in, const PageGeometry& g, const ItemStyle& st,
              int row) {
  const TransactionRecord& s = in.s();
  const int L = g.lineHeight;
  for (const LineGroup& group : BuildLineGroups(s)) {
    const int i = group.line;
    // One line's price stands for the whole group and is multiplied by its count: three at 2.50
    // print as 7.50.
    const double price =
        st.exclusive ? static_cast<double>(s.nonTaxable[i]) + static_cast<double>(s.taxable[i])
                     : static_cast<double>(s.lineTotal[i]);
    const bool exempt = st.markExempt && s.taxable[i] == 0;
    std::string desc = ReadText(s.descriptions[i]);
    // The text is still Windows-1252 here, one byte per character, so cutting by bytes cannot
    // split a character. After the UTF-8 conversion it could.
    if (st.cut && desc.size() > static_cast<std::size_t>(kCutLength)) desc.resize(kCutLength);
    const double amount = group.count * price;
    if (st.centred) {
      const std::string text =
          group.count == 1
              ? CFormat("%s, %s", desc.c_str(), Amount(price, exempt).c_str())
              : CFormat("%d %s, %s", group.count, desc.c_str(), Amount(amount, exempt).c_str());
      DrawRecordText(c, TextAlign::kCentre, g.centre, row * L, text);
      ++row;
      continue;
    }
    // In two columns a single item takes one row. A larger group takes two: the description, then
    // for example "3 @ 2.50" on the left and 7.50 on the right.
    DrawRecordText(c, TextAlign::kLeft, st.leftX, row * L, desc);
    if (group.count == 1) {
      DrawRecordText(c, TextAlign::kRight, st.rightX, row * L, Amount(price, exempt));
      ++row;
      continue;
    }
    ++row;
    DrawRecordText(c, TextAlign::kLeft, st.leftX, row * L,
                   CFormat("%d @ %.2f", group.count, price));
    DrawRecordText(c, TextAlign::kRight, st.rightX, row * L, Amount(amount, exempt));
    ++row;
  }
  return row;
}

void Centred(Canvas& c, const PageGeometry& g, int row, const std::string& cp1252) {
  DrawRecordText(c, TextAlign::kCentre, g.centre, row * g.lineHeight, cp1252);
}

void DrawStandard(Canvas& c, const ReceiptInputs& in, const PageGeometry& g) {
  const ParametersRecord& p = in.p();
  const TransactionRecord& s = in.s();
  const int L = g.lineHeight, C = g.centre;
  const int B = p.optionLong(kOptReceiptLogo) != 0 ? DrawReceiptLogo(c, in, g) : 0;
  auto element = [&](int e, int row) { DrawElement(c, in, e, L, C, row, ElementMode::kFixed); };

  element(0, B + 1);
  element(1, B + 2);
  element(2, B + 3);
  element(5, B + 4);
  Centred(c, g, B + 6, kDoubleRule);
  element(16, B + 7);
  element(6, B + 8);
  element(15, B + 9);
  Centred(c, g, B + 10, kSingleRule);

  ItemStyle st;
  st.centred = p.optionLong(kOptReceiptCentred) != 0;
  st.cut = p.optionLong(kOptCutDescriptions) != 0;
  st.exclusive = p.optionLong(kOptExclusiveTax) != 0;
  st.leftX = g.left + 10;
  st.rightX = 2 * C - g.left;
  // Row B + 11 stays blank above the items, and the added 1 leaves a blank row after them.
  int row = DrawItems(c, in, g, st, B + 12) + 1;

  const bool tax1 = s.totalTax1 != 0, tax2 = s.totalTax2 != 0;
  const std::string tax1Name = ReadText(p.moreCategoryCodes + ParametersRecord::kTax1NameAt,
                                        ParametersRecord::kTax1NameSize);
  const std::string tax2Name = ReadText(p.moreCategoryCodes + ParametersRecord::kTax2NameAt,
                                        ParametersRecord::kTax2NameSize);
  // With tax-exclusive prices the taxes are listed between subtotal and total. Otherwise they
  // follow the total as elements 12 and 13, which also show the rate.
  if (st.exclusive && (tax1 || tax2)) {
    Centred(c, g, row++, CFormat("Sub total: %.2f", static_cast<double>(s.subtotal)));
    if (tax1)
      Centred(c, g, row++, CFormat("%s: %.2f", tax1Name.c_str(), static_cast<double>(s.totalTax1)));
    if (tax2)
      Centred(c, g, row++, CFormat("%s: %.2f", tax2Name.c_str(), static_cast<double>(s.totalTax2)));
  }
  if (s.totalDiscount != 0) {
    // Without tax the block above printed no subtotal, so it is printed here before the discount.
    // Left alignment at x = C makes both lines start at the page centre.
    const bool untaxed = !tax1 && !tax2;
    const TextAlign align = untaxed ? TextAlign::kLeft : TextAlign::kCentre;
    if (untaxed)
      DrawRecordText(c, align, C, row++ * L,
                     CFormat("Sub total: %.2f", static_cast<double>(s.subtotal)));
    DrawRecordText(c, align, C, row++ * L,
                   CFormat("Discount: (%.2f)", static_cast<double>(s.totalDiscount)));
  }
  element(14, row++);
  Centred(c, g, row++, kDoubleRule);
  ++row;
  element(22, row++);
  // The refund test keeps the row count right: element 18 has no text on a refund, but row++ would
  // still use up a row.
  if (in.change > 0 && !in.refund()) element(18, row++);
  if (!st.exclusive) {
    if (tax1) element(12, row++);
    if (tax2) element(13, row++);
  }
  ++row;

  int move = 0;
  if (p.optionLong(kOptFooterWrap) != 0) {
    const Rect box{0, row * L, 2 * C, (row + kFooterRows) * L};
    TextBoxFormat f;
    f.align = TextAlign::kCentre;
    f.wordBreak = true;
    f.clip = true;
    c.setTextAlign(TextAlign::kCentre);
    // What is drawn is clipped to the box, so the rows below move by at most its height.
    const int H =
        std::min(c.drawTextBox(box, Cp1252ToUtf8(ReadText(p.footer)), f), kFooterRows * L);
    // With L = 20, a footer 60 units high gives move = 3, so the next content goes on row + 4. A
    // footer of one row leaves move at 0 and the content on row + 1.
    if (H > L) move = H / L;
  } else {
    element(7, row);
  }
  const int below = row + 1 + move;
  if (p.optionLong(kOptReceiptBarcode) != 0) {
    DrawBarcode(c, in.ui, s.number, below);
  } else {
    Centred(c, g, below, "  ");
  }
}

void DrawCustom(Canvas& c, const ReceiptInputs& in, const PageGeometry& g) {
  const ParametersRecord& p = in.p();
  const TransactionRecord& s = in.s();
  const int L = g.lineHeight, C = g.centre;
  // This option works the other way round from the standard layout's: zero means the logo is
  // drawn.
  const int B = p.optionLong(kOptCustomNoLogo) == 0 ? DrawReceiptLogo(c, in, g) : 0;
  auto element = [&](int e, int row) {
    DrawElement(c, in, e, L, C, row, ElementMode::kLayout, ElementLayout::kCustom);
  };

  int m1 = 0;
  for (int e : {0, 1, 2, 3, 4, 5, 6, 8, 9, 15, 16, 19}) {
    // Skipping both customer elements also keeps their configured rows out of m1, so a sale
    // without a customer reserves no space for them.
    if ((e == 8 || e == 9) && s.customerNumber == 0) continue;
    element(e, B);
    // The row counts even if the element drew nothing, as with element 4. Rows of zero or less
    // never raise m1, which starts at 0.
    m1 = std::max(m1, ElementRow(p, e));
  }

  ItemStyle st;
  st.centred = p.optionLong(kOptCustomCentred) != 0;
  st.cut = p.optionLong(kOptCutDescriptions) != 0;
  // Only the value 2 means exclusive here, whereas the standard layout accepts any nonzero value
  // of its own option.
  st.exclusive = p.optionLong(kCustomExclusive) == 2;
  st.markExempt = p.optionLong(kCustomMarkExempt) != 0;
  st.leftX = 20;
  st.rightX = 2 * C - 20;
  // Configured rows are relative to B: with B = 3 and m1 = 8 the heading ends on row 11 and the
  // items start on row 13.
  int J = DrawItems(c, in, g, st, B + m1 + 2);
  if (s.totalDiscount != 0) {
    DrawRecordText(c, TextAlign::kLeft, 20, J * L,
                   CFormat("(Discount: %.2f)", static_cast<double>(s.totalDiscount)));
    ++J;
  }

  int m2 = 0;
  // These rows count from J, the first row after the items and discount, so the block moves down
  // as the sale grows.
  for (int e : {7, 10, 11, 12, 13, 14, 17, 18, 20, 21, 22}) {
    element(e, J);
    m2 = std::max(m2, ElementRow(p, e));
  }
  const int noteRow = p.optionLong(kCustomNoteRow);
  const std::string note = ReadText(s.note);
  if (noteRow > 0 && !note.empty()) {
    Centred(c, g, J + noteRow, note);
    // The note's row must count too, or the barcode or feed could land on top of it.
    m2 = std::max(m2, noteRow);
  }

  const int below = J + m2 + 2;
  if (p.optionLong(kOptCustomBarcode) != 0) {
    DrawBarcode(c, in.ui, s.number, below);
    return;
  }
  // The setting is one less than the number of rows and the loop includes its end: 4 feeds 5 rows,
  // the cap of 99 feeds 100, and a negative value feeds none.
  const int feed = std::min(p.optionLong(kCustomFeedLines), kMaxFeedLines - 1);
  for (int k = 0; k <= feed; ++k) Centred(c, g, below + k, "  ");
}

}  // namespace

PageGeometry PageGeometry::Of(const Canvas& c) {
  const TextMetrics tm = c.textMetrics();
  PageGeometry g;
  // A font without height would make every row the same; one device unit keeps rows apart.
  g.lineHeight = std::max(1, tm.height + tm.externalLeading);
  g.centre = c.deviceCaps(DeviceCap::kHorzRes) / 2;
  g.left = c.deviceCaps(DeviceCap::kPhysicalOffsetX);
  return g;
}

int DrawReceiptLogo(Canvas& c, const ReceiptInputs& in, const PageGeometry& g) {
  auto bmp = ReadBmpFile(in.logo);
  if (!bmp.ok()) return 0;
  const std::int64_t w = bmp->width, h = bmp->height, C = g.centre;
  // A zero width would divide by zero below, and a zero centre leaves no room to draw, so both
  // count as having no logo.
  if (C == 0 || w == 0) return 0;
  Rect dest;
  if (in.p().optionLong(kOptLogoFullWidth) == 2) {
    dest = Rect{0, 10, static_cast<int>(2 * C), static_cast<int>(10 + 2 * C * h / w)};
  } else {
    // The height keeps the picture's proportions. With C = 300 and a 400 by 200 bitmap, this spans
    // x 150 to 450 and is 150 high; full width gives 600 by 300. The 64-bit operands keep the
    // products from overflowing int.
    dest = Rect{static_cast<int>(C / 2), 10, static_cast<int>(C / 2 + C),
                static_cast<int>(10 + C * h / w)};
  }
  if (!c.drawBitmap(in.logo.string(), dest)) return 0;
  // The 20 covers the 10 units above the logo and 10 below it. A height of 150 with 20-unit rows
  // gives 170 / 20 = 8 rows, rounded down.
  return (dest.height() + 20) / g.lineHeight;
}

bool DrawReceipt(Canvas& c, const ReceiptInputs& in, int kind) {
  if (!IsReceipt(kind)) return false;
  const FontHandle original = c.selectedFont();
  FontHandle own = kNoFont;
  if (in.p().optionLong(kOptSmallReceiptFont) != 0) {
    FontSpec f;
    f.face = "Arial";
    // Ten points in device units: at 203 dpi this is -28. In GDI a negative height asks for
    // character height rather than cell height.
    f.height = -MulDiv(10, c.deviceCaps(DeviceCap::kLogPixelsY), 72);
    f.width = 0;
    f.weight = 400;
    own = c.createFont(f);
    // A failed font does not stop the receipt; it is drawn in the font already selected.
    if (own == kNoFont) {
      if (in.ui) in.ui->messageBox(Owner::kMainWindow, "Unable set font", "Problem");
    } else {
      c.selectFont(own);
    }
  }
  // Must come after the font selection, because lineHeight is measured from the selected font.
  const PageGeometry g = PageGeometry::Of(c);
  if (kind == kDocStandardReceipt) {
    DrawStandard(c, in, g);
  } else {
    DrawCustom(c, in, g);
  }
  // The original font goes back first, since GDI does not delete a font that is still selected.
  c.selectFont(original);
  if (own != kNoFont) c.deleteFont(own);
  return true;
}

}  // namespace orvo
