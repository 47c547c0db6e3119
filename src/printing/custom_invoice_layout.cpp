// The custom invoice (kind 2409): every element on the row the settings give it (0 leaves
// it out), switches for the letterhead, the frame, and the barcode with the signatures.
// When the table is longer than the room the layout leaves it, the table continues on
// further pages: the heading lines, time, associate and number above the table start every
// page; the totals, the note, the customer's lines and all below the table are on the last.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>

#include "basket/money.h"
#include "platform/base/cp1252.h"
#include "printing/invoice_layouts.h"
#include "printing/invoice_terms.h"
#include "printing/invoices.h"
#include "printing/receipt_elements.h"
#include "serverlink/record_text.h"

namespace orvo {

namespace {

// The heading font the settings describe, on top of the device's own font.
FontSpec HeadingFont(Canvas& c, const ParametersRecord& p, const InvoiceGeometry& g) {
  auto value = [&](int k) { return p.logonListAndFont[k]; };
  auto byte = [&](int k) { return static_cast<std::uint8_t>(value(k) & 0xff); };
  FontSpec f = c.fontSpec(kDefaultFont);
  // Sizes beyond the page are taken as the page: nothing larger can be printed on it.
  f.height = std::clamp(value(kHeadingFontHeight), -g.V, g.V);
  f.width = std::clamp(value(kHeadingFontWidth), 0, 2 * g.C);
  f.escapement = value(kHeadingFontEscapement);
  f.orientation = value(kHeadingFontOrientation);
  f.weight = std::clamp(value(kHeadingFontWeight), 0, 1000);
  f.italic = byte(kHeadingFontItalic) != 0;
  f.underline = byte(kHeadingFontUnderline) != 0;
  f.strikeOut = byte(kHeadingFontStrikeOut) != 0;
  f.charSet = byte(kHeadingFontCharSet);
  f.outPrecision = byte(kHeadingFontOutPrecision);
  f.clipPrecision = byte(kHeadingFontClipPrecision);
  f.quality = byte(kHeadingFontQuality);
  f.pitchAndFamily = byte(kHeadingFontPitchAndFamily);
  f.face = Cp1252ToUtf8(ReadText(p.receiptPort, 31));
  return f;
}

}  // namespace

int DrawCustomInvoice(InvoiceSheet& s, int page) {
  const InvoiceGeometry& g = s.g();
  const InvoiceInputs& in = s.in();
  const ParametersRecord& p = in.p();
  const TransactionRecord& sale = in.s();
  Canvas& c = s.c();
  const int L = g.L, x = g.PX + 40;
  // A row beyond this is off any page; keeping rows to it keeps row * L in range.
  constexpr int kFarRow = 10000;
  auto rowOf = [&](int option) { return std::clamp(p.optionLong(option), -kFarRow, kFarRow); };
  const bool account = in.onAccount();
  const bool tax1 = sale.totalTax1 != 0, tax2 = sale.totalTax2 != 0;
  const std::string note = ReadText(sale.note);
  const int items = rowOf(kInvoiceRowItems);

  // Top edges of what this sale prints below the table: the room the table has on the
  // last page.
  int tailTop = INT_MAX;
  auto below = [&](int row, bool drawn, int top) {
    if (drawn && items != 0 && row > items) tailTop = std::min(tailTop, top);
  };
  for (int e : {0, 1, 2, 3, 5}) {
    below(rowOf(kInvoiceRowHeading0 + e), true, rowOf(kInvoiceRowHeading0 + e) * L);
  }
  for (int option :
       {kInvoiceRowTime, kInvoiceRowAssociate, kInvoiceRowNetTotal, kInvoiceRowTotal}) {
    below(rowOf(option), true, rowOf(option) * L);
  }
  below(rowOf(kInvoiceRowNumber), true, rowOf(kInvoiceRowNumber) * L - L / 2);
  below(rowOf(kInvoiceRowTax), tax1 || tax2, rowOf(kInvoiceRowTax) * L);
  below(rowOf(kInvoiceRowDiscount), sale.totalDiscount != 0, rowOf(kInvoiceRowDiscount) * L);
  below(rowOf(kInvoiceRowNote), !note.empty(), rowOf(kInvoiceRowNote) * L);
  for (int option :
       {kInvoiceRowCustomerId, kInvoiceRowCustomer, kInvoiceRowTerms, kInvoiceRowBalance}) {
    below(rowOf(option), account, rowOf(option) * L);
  }

  const bool foot = p.optionLong(kOptInvoiceBarcodeSignature) != 0;
  const std::vector<LineGroup> groups = BuildLineGroups(sale);
  // The table of U rows ends with its line at (items + U + 2)L + 3L/2.
  auto rowsAbove = [&](int y) { return FloorDiv(y - 3 * L / 2, L) - items - 2; };
  std::vector<PageSpan> plan{{0, static_cast<int>(groups.size())}};
  if (items != 0) {
    const int lastFoot = foot ? g.F - g.LPY : g.F - 10 - L / 2;
    plan = PlanPages(groups, rowsAbove(std::min(lastFoot, tailTop)), rowsAbove(g.F - 10 - L / 2));
  }
  const int pages = static_cast<int>(plan.size());
  if (page < 0 || page >= pages) return pages;
  const bool last = page == pages - 1;
  // The heading, time, associate and number start every page when they lie above the table;
  // the totals, the note and the customer's lines are on the last page only.
  auto shown = [&](int row) { return row != 0 && (last || items == 0 || row <= items); };
  auto atEnd = [&](int row) { return row != 0 && last; };

  if (p.optionLong(kOptInvoiceLetterhead) != 0) s.letterhead(g.PX + 10, L, 11 * L);
  if (foot && last) {
    s.barcode();
    s.signatures("Authorized", kDots, "Received", kDots);
    s.bar(g.F - g.LPY);
  }
  s.title(TextAlign::kCentre, g.C, 4 * L, "INVOICE");

  FontHandle heading = kNoFont;
  if (p.logonListAndFont[kHeadingFontOn] != 0) {
    heading = s.makeFont(HeadingFont(c, p, g));
    if (heading != kNoFont) c.selectFont(heading);
  }
  for (int e = 0; e <= 5; ++e) {
    const int row = rowOf(kInvoiceRowHeading0 + e);
    if (shown(row)) DrawElement(c, in.receipt, e, L, g.C, row, ElementMode::kFixed);
  }
  if (heading != kNoFont) {
    s.regular();
    c.deleteFont(heading);
  }

  s.bold();
  const int number = rowOf(kInvoiceRowNumber);
  if (shown(number)) {
    s.band(number * L - L / 2, number * L + 3 * L / 2);
    s.text(TextAlign::kLeft, x, number * L, "Invoice Number: " + Number(sale.number));
  }
  if (items != 0) {
    s.band(items * L - L / 2, items * L + 3 * L / 2);
    s.text(TextAlign::kLeft, x, items * L, "DESCRIPTION");
    s.text(TextAlign::kLeft, s.codeX(), items * L, "LINE COST");
    s.pageNumber(TextAlign::kRight, g.R - 60, items * L, page, pages);
  }
  s.regular();
  if (p.optionLong(kOptInvoiceFrame) != 0) {
    s.frame(12 * L + L / 2);
    s.frameLineAcross(17 * L + L / 2);
  }
  const int time = rowOf(kInvoiceRowTime);
  if (shown(time)) s.text(TextAlign::kLeft, x, time * L, SaleTimeText(sale));
  const int associate = rowOf(kInvoiceRowAssociate);
  if (shown(associate)) s.text(TextAlign::kLeft, x, associate * L, AssociateText(p));

  if (items != 0) {
    const int used = s.itemTable(groups, plan[static_cast<std::size_t>(page)],
                                 TableStyle{items + 2, CodeColumn::kNone, TextAlign::kLeft});
    const int tableFoot = (items + used + 2) * L + 3 * L / 2;
    s.columnLine(items * L + 3 * L / 2, tableFoot);
    s.lineAcross(tableFoot);
  }

  const int net = rowOf(kInvoiceRowNetTotal);
  if (atEnd(net)) s.text(TextAlign::kLeft, x, net * L, "NET TOTAL: " + FormatMoney(sale.subtotal));
  const int tax = rowOf(kInvoiceRowTax);
  if (atEnd(tax) && (tax1 || tax2)) {
    int row = tax;
    if (tax1)
      s.text(TextAlign::kLeft, x, row++ * L, TaxName(p, 1) + ": " + FormatMoney(sale.totalTax1));
    if (tax2)
      s.text(TextAlign::kLeft, x, row * L, TaxName(p, 2) + ": " + FormatMoney(sale.totalTax2));
  }
  const int discount = rowOf(kInvoiceRowDiscount);
  if (atEnd(discount) && sale.totalDiscount != 0) {
    s.text(TextAlign::kLeft, x, discount * L,
           "DISCOUNT: (" + FormatMoney(sale.totalDiscount) + ")");
  }
  const int total = rowOf(kInvoiceRowTotal);
  if (atEnd(total)) {
    s.bold();
    s.text(TextAlign::kLeft, x, total * L,
           "TOTAL: " + ReadText(p.currencySymbol) + FormatMoney(sale.grandTotal));
    s.regular();
    s.bar(total * L + L + L / 2);
  }
  const int noteRow = rowOf(kInvoiceRowNote);
  if (atEnd(noteRow) && !note.empty()) s.text(TextAlign::kLeft, x, noteRow * L, note);

  if (!account) return pages;
  const int id = rowOf(kInvoiceRowCustomerId);
  if (atEnd(id)) s.text(TextAlign::kLeft, x, id * L, "Customer ID: " + Number(sale.customerNumber));
  const int customer = rowOf(kInvoiceRowCustomer);
  if (atEnd(customer)) {
    const char* const fields[] = {sale.customerName, sale.customerRoad, sale.customerArea,
                                  sale.customerTown, sale.customerPostCode};
    const std::size_t sizes[] = {sizeof sale.customerName, sizeof sale.customerRoad,
                                 sizeof sale.customerArea, sizeof sale.customerTown,
                                 sizeof sale.customerPostCode};
    for (int k = 0; k < 5; ++k) {
      s.text(TextAlign::kLeft, x, (customer + k) * L, ReadText(fields[k], sizes[k]));
    }
    s.lineAcross((customer + 5) * L + L / 2);
  }
  const int terms = rowOf(kInvoiceRowTerms);
  if (atEnd(terms)) s.text(TextAlign::kLeft, x, terms * L, InvoiceTermsText(p, in.customerTerms));
  const int balance = rowOf(kInvoiceRowBalance);
  if (atEnd(balance)) {
    s.text(TextAlign::kLeft, x, balance * L,
           "Previous balance: " + FormatMoney(sale.balanceBefore));
    s.text(TextAlign::kCentre, g.C, balance * L, "Balance: " + FormatMoney(sale.balanceAfter));
  }
  return pages;
}

}  // namespace orvo
