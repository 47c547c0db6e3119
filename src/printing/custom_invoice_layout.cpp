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

// One element of the layout: its row (0: left out), whether this sale has it to print, and
// the top edge of what it prints.
struct Element {
  int row = 0;
  bool has = true;
  int top = 0;
  bool drawn() const { return has && row != 0; }
};

// Heading elements 0-5 are receipt elements; element 4 prints nothing, so it takes no room.
constexpr bool kHeadingPrints[6] = {true, true, true, true, false, true};

// Where each element of the custom invoice goes and whether it is drawn, decided once from
// the settings and the sale; placing and drawing both read this.
struct CustomLayout {
  Element heading[6];
  Element number, time, associate, net, tax, discount, total, note;
  Element customerId, customer, terms, balance;  // on account only
  int items = 0;                                 // the table's row; 0: no table

  CustomLayout(const InvoiceInputs& in, int L) {
    const ParametersRecord& p = in.p();
    const TransactionRecord& sale = in.s();
    // A row beyond this is off any page; keeping rows to it keeps row * L in range.
    constexpr int kFarRow = 10000;
    auto at = [&](int option, bool drawn = true, int lift = 0) {
      const int row = std::clamp(p.optionLong(option), -kFarRow, kFarRow);
      return Element{row, drawn, row * L - lift};
    };
    for (int e = 0; e <= 5; ++e) heading[e] = at(kInvoiceRowHeading0 + e, kHeadingPrints[e]);
    number = at(kInvoiceRowNumber, true, L / 2);
    time = at(kInvoiceRowTime);
    associate = at(kInvoiceRowAssociate);
    net = at(kInvoiceRowNetTotal);
    tax = at(kInvoiceRowTax, sale.totalTax1 != 0 || sale.totalTax2 != 0);
    discount = at(kInvoiceRowDiscount, sale.totalDiscount != 0);
    total = at(kInvoiceRowTotal);
    note = at(kInvoiceRowNote, !ReadText(sale.note).empty());
    const bool account = in.onAccount();
    customerId = at(kInvoiceRowCustomerId, account);
    customer = at(kInvoiceRowCustomer, account);
    terms = at(kInvoiceRowTerms, account);
    balance = at(kInvoiceRowBalance, account);
    items = std::clamp(p.optionLong(kInvoiceRowItems), -kFarRow, kFarRow);
  }

  // The top edge of the first thing this sale prints below the table: the room the table has
  // on the last page.
  int tailTop() const {
    int top = INT_MAX;
    auto below = [&](const Element& e) {
      if (e.has && items != 0 && e.row > items) top = std::min(top, e.top);
    };
    for (const Element& e : heading) below(e);
    for (const Element* e : {&number, &time, &associate, &net, &tax, &discount, &total, &note,
                             &customerId, &customer, &terms, &balance})
      below(*e);
    return top;
  }
};

// The table's pages: the whole table on one page, or as many as its rows need.
std::vector<PageSpan> PlanTable(const InvoiceGeometry& g, const CustomLayout& at, bool foot,
                                const std::vector<LineGroup>& groups) {
  if (at.items == 0) return {{0, static_cast<int>(groups.size())}};
  const int L = g.L;
  // The table of U rows ends with its line at (items + U + 2)L + 3L/2.
  auto rowsAbove = [&](int y) { return FloorDiv(y - 3 * L / 2, L) - at.items - 2; };
  const int lastFoot = foot ? g.F - g.LPY : g.F - 10 - L / 2;
  return PlanPages(groups, rowsAbove(std::min(lastFoot, at.tailTop())),
                   rowsAbove(g.F - 10 - L / 2));
}

// The heading, time, associate and number start every page when they lie above the table;
// the rest is on the last page only.
bool AbovePart(const CustomLayout& at, const Element& e, bool last) {
  return e.drawn() && (last || at.items == 0 || e.row <= at.items);
}

void DrawHeadings(InvoiceSheet& s, const CustomLayout& at, bool last) {
  const InvoiceGeometry& g = s.g();
  const ParametersRecord& p = s.in().p();
  Canvas& c = s.c();
  FontHandle heading = kNoFont;
  if (p.logonListAndFont[kHeadingFontOn] != 0) {
    heading = s.makeFont(HeadingFont(c, p, g));
    if (heading != kNoFont) c.selectFont(heading);
  }
  for (int e = 0; e <= 5; ++e) {
    if (AbovePart(at, at.heading[e], last))
      DrawElement(c, s.in().receipt, e, g.L, g.C, at.heading[e].row, ElementMode::kFixed);
  }
  if (heading != kNoFont) {
    s.regular();
    c.deleteFont(heading);
  }
}

void DrawTotals(InvoiceSheet& s, const CustomLayout& at) {
  const InvoiceGeometry& g = s.g();
  const ParametersRecord& p = s.in().p();
  const TransactionRecord& sale = s.in().s();
  const int L = g.L, x = g.PX + 40;
  if (at.net.drawn())
    s.text(TextAlign::kLeft, x, at.net.row * L, "NET TOTAL: " + FormatMoney(sale.subtotal));
  if (at.tax.drawn()) {
    int row = at.tax.row;
    if (sale.totalTax1 != 0)
      s.text(TextAlign::kLeft, x, row++ * L, TaxName(p, 1) + ": " + FormatMoney(sale.totalTax1));
    if (sale.totalTax2 != 0)
      s.text(TextAlign::kLeft, x, row * L, TaxName(p, 2) + ": " + FormatMoney(sale.totalTax2));
  }
  if (at.discount.drawn()) {
    s.text(TextAlign::kLeft, x, at.discount.row * L,
           "DISCOUNT: (" + FormatMoney(sale.totalDiscount) + ")");
  }
  if (at.total.drawn()) {
    s.bold();
    s.text(TextAlign::kLeft, x, at.total.row * L,
           "TOTAL: " + ReadText(p.currencySymbol) + FormatMoney(sale.grandTotal));
    s.regular();
    s.bar(at.total.row * L + L + L / 2);
  }
  if (at.note.drawn()) s.text(TextAlign::kLeft, x, at.note.row * L, ReadText(sale.note));
}

void DrawCustomerPart(InvoiceSheet& s, const CustomLayout& at) {
  const InvoiceInputs& in = s.in();
  const TransactionRecord& sale = in.s();
  const int L = s.g().L, x = s.g().PX + 40;
  if (at.customerId.drawn()) {
    s.text(TextAlign::kLeft, x, at.customerId.row * L,
           "Customer ID: " + Number(sale.customerNumber));
  }
  if (at.customer.drawn()) {
    const int row = at.customer.row;
    const char* const fields[] = {sale.customerName, sale.customerRoad, sale.customerArea,
                                  sale.customerTown, sale.customerPostCode};
    const std::size_t sizes[] = {sizeof sale.customerName, sizeof sale.customerRoad,
                                 sizeof sale.customerArea, sizeof sale.customerTown,
                                 sizeof sale.customerPostCode};
    for (int k = 0; k < 5; ++k) {
      s.text(TextAlign::kLeft, x, (row + k) * L, ReadText(fields[k], sizes[k]));
    }
    s.lineAcross((row + 5) * L + L / 2);
  }
  if (at.terms.drawn())
    s.text(TextAlign::kLeft, x, at.terms.row * L, InvoiceTermsText(in.p(), in.customerTerms));
  if (at.balance.drawn()) {
    s.text(TextAlign::kLeft, x, at.balance.row * L,
           "Previous balance: " + FormatMoney(sale.balanceBefore));
    s.text(TextAlign::kCentre, s.g().C, at.balance.row * L,
           "Balance: " + FormatMoney(sale.balanceAfter));
  }
}

}  // namespace

int DrawCustomInvoice(InvoiceSheet& s, int page) {
  const InvoiceGeometry& g = s.g();
  const InvoiceInputs& in = s.in();
  const ParametersRecord& p = in.p();
  const TransactionRecord& sale = in.s();
  const int L = g.L, x = g.PX + 40;
  const CustomLayout at(in, L);
  const bool foot = p.optionLong(kOptInvoiceBarcodeSignature) != 0;
  const std::vector<LineGroup> groups = BuildLineGroups(sale);
  const std::vector<PageSpan> plan = PlanTable(g, at, foot, groups);
  const int pages = static_cast<int>(plan.size());
  if (page < 0 || page >= pages) return pages;
  const bool last = page == pages - 1;

  if (p.optionLong(kOptInvoiceLetterhead) != 0) s.letterhead(g.PX + 10, L, 11 * L);
  if (foot && last) {
    s.barcode();
    s.signatures("Authorized", kDots, "Received", kDots);
    s.bar(g.F - g.LPY);
  }
  s.title(TextAlign::kCentre, g.C, 4 * L, "INVOICE");
  DrawHeadings(s, at, last);

  s.bold();
  if (AbovePart(at, at.number, last)) {
    const int number = at.number.row;
    s.band(number * L - L / 2, number * L + 3 * L / 2);
    s.text(TextAlign::kLeft, x, number * L, "Invoice Number: " + Number(sale.number));
  }
  const int items = at.items;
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
  if (AbovePart(at, at.time, last))
    s.text(TextAlign::kLeft, x, at.time.row * L, SaleTimeText(sale));
  if (AbovePart(at, at.associate, last))
    s.text(TextAlign::kLeft, x, at.associate.row * L, AssociateText(p));

  if (items != 0) {
    const int used = s.itemTable(groups, plan[static_cast<std::size_t>(page)],
                                 TableStyle{items + 2, CodeColumn::kNone, TextAlign::kLeft});
    const int tableFoot = (items + used + 2) * L + 3 * L / 2;
    s.columnLine(items * L + 3 * L / 2, tableFoot);
    s.lineAcross(tableFoot);
  }
  if (!last) return pages;
  DrawTotals(s, at);
  DrawCustomerPart(s, at);
  return pages;
}

}  // namespace orvo
