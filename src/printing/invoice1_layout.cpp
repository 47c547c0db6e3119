// Invoice 1 (kind 2406): letterhead, title and heading lines at the top, the boxed item table
// with item numbers, the totals box with customer number, name, telephone and line count,
// and for a sale on account the customer block and terms after the table.
#include <string>

#include "basket/money.h"
#include "printing/invoice_layouts.h"
#include "serverlink/record_text.h"

namespace orvo {

int DrawInvoice1(InvoiceSheet& s, int page) {
  const InvoiceGeometry& g = s.g();
  const InvoiceInputs& in = s.in();
  const ParametersRecord& p = in.p();
  const TransactionRecord& sale = in.s();
  const int L = g.L;

  const std::vector<LineGroup> groups = BuildLineGroups(sale);
  // The last page ends above the totals box: with the customer block its terms row
  // (E + 32), else the bar below the subtotal ((E + 24)L + L/2, 20 high).
  const int room = g.F - 2 * g.LPY;
  const int lastRows =
      in.onAccount() ? FloorDiv(room, L) - 34 : FloorDiv(room - L / 2 - 20, L) - 25;
  const std::vector<PageSpan> plan = PlanPages(groups, lastRows, FullPageRows(g));
  const int pages = static_cast<int>(plan.size());
  if (page < 0 || page >= pages) return pages;
  const bool last = page == pages - 1;

  if (p.optionLong(kOptInvoiceNoLetterhead12) == 0) s.letterhead(g.PX + 10, L, 11 * L);
  s.title(TextAlign::kRight, g.R - 20, 4 * L, "INVOICE");
  s.headingLines();
  if (last) {
    s.barcode();
    s.signatures("Authorized", kDots, "Received", kDots);
  }
  s.band(12 * L + L / 2, 14 * L + L / 2);
  if (last) s.totalsBox();
  s.bold();
  s.text(TextAlign::kLeft, g.PX + 40, 13 * L, "Invoice Number: " + Number(sale.number));
  s.columnHead();
  s.text(TextAlign::kLeft, s.codeX(), 18 * L, "PRODUCT CODE");
  s.text(TextAlign::kRight, g.R - 60, 18 * L, "LINE COST");
  s.regular();
  s.frame(12 * L + L / 2);
  s.text(TextAlign::kLeft, g.PX + 40, 15 * L, SaleTimeText(sale));
  s.text(TextAlign::kLeft, g.PX + 40, 16 * L, AssociateText(p));
  s.pageNumber(TextAlign::kRight, g.R - 60, 15 * L, page, pages);

  const int E = RowsOf(groups, plan[static_cast<std::size_t>(page)]) + 1;
  const int tableFoot = (E + 21) * L + L / 2;
  s.itemBox(g.PX + 9, tableFoot);
  s.itemTable(groups, plan[static_cast<std::size_t>(page)], TableStyle{21, CodeColumn::kNumber});
  s.lineAcross(tableFoot);
  s.columnLine(17 * L + L / 2, tableFoot);
  if (!last) return pages;

  const std::string symbol = ReadText(p.currencySymbol);
  const bool account = in.onAccount();
  s.bottomBox(
      {"CUSTOMER NO.", "CUSTOMER", "TELEPHONE", "ITEMS"},
      {account ? Number(sale.customerNumber) : std::string("Not Applicable"),
       account ? ReadText(sale.customerName) : std::string(),
       account ? ReadText(sale.customerTelephone) : std::string(), Number(sale.lineCount())});
  s.bold();
  s.text(TextAlign::kLeft, g.PX + 40, (E + 23) * L,
         "SUBTOTAL: " + symbol + FormatMoney(sale.subtotal));
  s.text(TextAlign::kRight, g.R - 60, g.F - g.LPY - 3 * L / 2 + 20,
         "TOTAL: " + symbol + FormatMoney(sale.grandTotal));
  s.regular();
  s.bar((E + 24) * L + L / 2);
  if (account) s.customerBlock(E + 1);
  return pages;
}

}  // namespace orvo
