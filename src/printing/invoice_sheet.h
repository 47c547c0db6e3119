// What every invoice layout draws with: the page quantities, the three fonts, the grey
// brush, and the blocks the layouts share (letterhead, title, heading lines, signatures,
// totals box, frame, bands and bars, the item table, the customer block).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gdi/canvas.h"
#include "printing/invoice_inputs.h"
#include "printing/invoice_paging.h"
#include "printing/line_groups.h"

namespace orvo {

// Device-unit quantities of an invoice page, with their defaults for a printer that
// reports none.
struct InvoiceGeometry {
  int L = 100;   // line height of the regular font
  int W = 0;     // its average character width
  int C = 2480;  // HORZRES / 2
  int V = 7016;  // VERTRES
  int PX = 0, PY = 0;
  int LPY = 600;  // LOGPIXELSY: one inch
  int H = 0;      // V / 20 (Invoice 2)
  int F = 0;      // V - PY: the foot of the printable area
  int R = 0;      // 2C - PX: the right edge of frames and right-aligned text
};

// The item table's columns.
enum class CodeColumn {
  kNone,          // no item numbers
  kNumber,        // "%I64d"
  kNumberOrDash,  // "-" for item number 0
};
struct TableStyle {
  int firstRow = 21;  // row of the first group
  CodeColumn code = CodeColumn::kNumber;
  TextAlign amountAlign = TextAlign::kRight;  // at R - 60, or left at PX + 42W + 80
};

class InvoiceSheet {
 public:
  // The common set-up: regular and bold fonts, metrics and page quantities, grey brush. With
  // `report`, a font that cannot be made and a page without metrics are reported (once per
  // document: on its first page).
  InvoiceSheet(Canvas& c, const InvoiceInputs& in, bool report);
  // Selects back the context's font and the stock white brush and deletes what it made.
  ~InvoiceSheet();
  InvoiceSheet(const InvoiceSheet&) = delete;
  InvoiceSheet& operator=(const InvoiceSheet&) = delete;

  Canvas& c() { return c_; }
  const InvoiceInputs& in() const { return in_; }
  const InvoiceGeometry& g() const { return g_; }

  void regular();
  void bold();  // also makes the text background transparent from here on
  // A custom heading font for the heading lines; kNoFont when it cannot be made.
  FontHandle makeFont(const FontSpec& font) { return c_.createFont(font); }

  // Windows-1252 text with its top at y.
  void text(TextAlign align, int x, int y, std::string_view cp1252);
  // As text(), cut at the end so that it takes at most `width` across.
  void fitted(TextAlign align, int x, int y, std::string_view cp1252, int width);
  // The title font for one text, the regular font again afterwards; a `width` above 0 cuts
  // the text as fitted() does.
  void title(TextAlign align, int x, int y, std::string_view cp1252, int width = 0);

  // letter.bmp with its top left corner at (x, y), `height` high and as wide as its shape
  // gives (at most the page width); nothing when it is missing or damaged.
  void letterhead(int x, int y, int height);
  // Heading lines 1, 2, 3 and 6 centred on rows 5 to 8.
  void headingLines();
  // The barcode of the transaction number at the bottom of the page.
  void barcode();
  void signatures(const char* left1, const char* left2, const char* right1, const char* right2);
  void totalsBox();
  // The wide-pen frame with its top line at `top`.
  void frame(int top);
  void frameLineAcross(int y);  // with the frame's pen
  void band(int top, int bottom);
  void bar(int y);
  void lineAcross(int y);
  void columnLine(int top, int bottom);  // between the descriptions and the next column
  // The grey column head band from 17L + L/2 with "DESCRIPTION", in the bold font.
  void columnHead();
  // The white box behind the item table, from x = left.
  void itemBox(int left, int bottom);

  // The groups of `span` as a table; returns the rows used.
  int itemTable(const std::vector<LineGroup>& groups, const PageSpan& span,
                const TableStyle& style);
  // The texts of the totals box: four caption rows with their values on the left, the money
  // rows and the two tax rows on the right.
  void bottomBox(const std::array<std::string, 4>& captions,
                 const std::array<std::string, 4>& values);
  // Customer ID, name, address, post code, a line and the terms from base row D.
  void customerBlock(int D);
  // "Page %d of %d", only when the document has more than one page.
  void pageNumber(TextAlign align, int x, int y, int page, int pages);

  // Columns of the item table.
  int descriptionX() const { return g_.PX + 80; }
  int codeX() const { return g_.PX + 42 * g_.W + 80; }
  int columnLineX() const { return g_.PX + 41 * g_.W + 80; }

 private:
  Canvas& c_;
  const InvoiceInputs& in_;
  InvoiceGeometry g_;
  FontHandle original_ = kNoFont;
  FontHandle regular_ = kNoFont;
  FontHandle bold_ = kNoFont;
  Pen previousPen_;
  bool previousTransparent_ = false;
};

// Texts of the sale the layouts share.
std::string SaleTimeText(const TransactionRecord& s);  // "%s  %s": time text, date text
std::string AssociateText(const ParametersRecord& p);  // "Associate: %s"
std::string Number(std::int64_t n);                    // "%I64d"

inline constexpr const char* kDots = "...........................";
inline constexpr Brush kInvoiceGreyBrush{BrushStyle::kSolid, {230, 230, 230}};
inline constexpr Pen kFramePen{PenStyle::kSolid, 8, {0, 0, 0}};

}  // namespace orvo
