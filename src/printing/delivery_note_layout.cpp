// The delivery note (kind 2419): the item table without item numbers, the net total, taxes
// and discount as needed, the total, and for a sale on account the customer block, terms and
// the balances; shortages are to be notified, and it is signed for.
#include <string>

#include "basket/money.h"
#include "printing/invoice_layouts.h"
#include "printing/receipt_elements.h"
#include "serverlink/record_text.h"

namespace orvo {

int DrawDeliveryNote(InvoiceSheet& s, int page) {
  const InvoiceGeometry& g = s.g();
  const InvoiceInputs& in = s.in();
  const ParametersRecord& p = in.p();
  const TransactionRecord& sale = in.s();
  const int L = g.L;
  const bool tax1 = sale.totalTax1 != 0, tax2 = sale.totalTax2 != 0;
  const bool taxed = tax1 || tax2, discount = sale.totalDiscount != 0;

  const std::vector<LineGroup> groups = BuildLineGroups(sale);
  // Rows between the table and the total: the net total and tax lines, the nett total and
  // the discount.
  const int extra = (taxed ? 1 + int{tax1} + int{tax2} : 0) + (discount ? (taxed ? 1 : 2) : 0);
  // The last page ends above the bar at the foot: with the customer block its balance row
  // (D + 33), else the bar below the total ((D + 23)L + L/2, 20 high).
  const int room = g.F - g.LPY;
  const int lastRows =
      in.onAccount() ? FloorDiv(room, L) - 36 - extra : FloorDiv(room - L / 2 - 20, L) - 25 - extra;
  const std::vector<PageSpan> plan = PlanPages(groups, lastRows, FullPageRows(g));
  const int pages = static_cast<int>(plan.size());
  if (page < 0 || page >= pages) return pages;
  const bool last = page == pages - 1;

  s.letterhead(g.PX + 10, L, 11 * L);
  s.title(TextAlign::kRight, g.R - 20, 4 * L, "Delivery Note");
  s.headingLines();
  if (last) {
    s.barcode();
    s.signatures("Shortages must be", "notified within 3 days", "Authorized", kDots);
  }
  s.band(12 * L + L / 2, 14 * L + L / 2);
  if (last) s.bar(g.F - g.LPY);
  s.bold();
  s.text(TextAlign::kLeft, g.PX + 40, 13 * L, "Transaction reference: " + Number(sale.number));
  s.columnHead();
  s.text(TextAlign::kLeft, s.codeX(), 18 * L, "LINE COST");
  s.regular();
  s.frame(12 * L + L / 2);
  s.text(TextAlign::kLeft, g.PX + 40, 15 * L, SaleTimeText(sale));
  s.text(TextAlign::kLeft, g.PX + 40, 16 * L, AssociateText(p));
  s.pageNumber(TextAlign::kRight, g.R - 60, 15 * L, page, pages);

  const PageSpan& span = plan[static_cast<std::size_t>(page)];
  const int E = RowsOf(groups, span) + 1;
  const int tableFoot = (E + 21) * L + L / 2;
  s.itemBox(g.PX + 10, tableFoot);
  s.itemTable(groups, span, TableStyle{21, CodeColumn::kNone, TextAlign::kLeft});
  s.lineAcross(tableFoot);
  s.columnLine(17 * L + L / 2, tableFoot);
  if (!last) return pages;

  const int x = g.PX + 40;
  int D = E + 1;
  if (taxed) {
    D = E + 2;
    s.text(TextAlign::kLeft, x, (D + 20) * L, "NET TOTAL: " + FormatMoney(sale.subtotal));
    if (tax1)
      s.text(TextAlign::kLeft, x, (++D + 20) * L,
             TaxName(p, 1) + ": " + FormatMoney(sale.totalTax1));
    if (tax2)
      s.text(TextAlign::kLeft, x, (++D + 20) * L,
             TaxName(p, 2) + ": " + FormatMoney(sale.totalTax2));
  }
  if (discount) {
    if (!taxed)
      s.text(TextAlign::kLeft, x, (++D + 20) * L, "NETT TOTAL: " + FormatMoney(sale.subtotal));
    s.text(TextAlign::kLeft, x, (++D + 20) * L,
           "DISCOUNT: (" + FormatMoney(sale.totalDiscount) + ")");
  }
  s.bold();
  s.text(TextAlign::kLeft, x, (D + 22) * L,
         "TOTAL: " + ReadText(p.currencySymbol) + FormatMoney(sale.grandTotal));
  s.regular();
  s.bar((D + 23) * L + L / 2);
  if (in.onAccount()) {
    s.customerBlock(D);
    s.text(TextAlign::kLeft, x, (D + 32) * L,
           "Previous balance: " + FormatMoney(sale.balanceBefore));
    s.text(TextAlign::kCentre, g.C, (D + 33) * L, "Balance: " + FormatMoney(sale.balanceAfter));
  }
  return pages;
}

}  // namespace orvo
