// Invoice 2 (kind 2401): shop name and title in the large font, order number and customer
// code on the right, the shop's address and the customer (or blank captions) on the left,
// the item table with "-" for item 0, and the totals box with the transaction note.
#include <algorithm>
#include <string>

#include "basket/money.h"
#include "printing/invoice_layouts.h"
#include "serverlink/record_text.h"

namespace orvo {

int DrawInvoice2(InvoiceSheet& s, int page) {
  const InvoiceGeometry& g = s.g();
  const InvoiceInputs& in = s.in();
  const ParametersRecord& p = in.p();
  const TransactionRecord& sale = in.s();
  const int L = g.L, H = g.H;
  const bool account = in.onAccount();

  const std::vector<LineGroup> groups = BuildLineGroups(sale, GroupRule::kItemTotalAndDescription);
  // The last page ends with the bar below the subtotal, above the totals box.
  const int lastRows = FloorDiv(g.F - 2 * g.LPY - L / 2 - 20, L) - 25;
  const std::vector<PageSpan> plan = PlanPages(groups, lastRows, FullPageRows(g));
  const int pages = static_cast<int>(plan.size());
  if (page < 0 || page >= pages) return pages;
  const bool last = page == pages - 1;

  const bool letterhead = p.optionLong(kOptInvoiceNoLetterhead12) == 0;
  if (letterhead) s.letterhead(g.PX + 40, H + 2 * L, 6 * L);
  const int right = static_cast<int>(1.2 * g.C);
  // The shop's name stops short of the title.
  s.title(TextAlign::kLeft, g.PX + 40, 3 * L, ReadText(p.headingLines[0]),
          std::max(1, right - g.PX - 40 - g.W));
  s.title(TextAlign::kLeft, right, 3 * L, "INVOICE");
  if (last) {
    s.barcode();
    s.signatures("Authorized", kDots, "Received", kDots);
    s.totalsBox();
  }
  s.bold();
  s.text(TextAlign::kLeft, right, H + 2 * L, "Order No: " + Number(sale.number));
  s.text(TextAlign::kLeft, right, H + 3 * L, SaleTimeText(sale));
  s.text(TextAlign::kLeft, right, H + 4 * L, AssociateText(p));
  s.text(TextAlign::kLeft, right, H + 5 * L,
         account ? "Customer code: " + Number(sale.customerNumber) : "Customer code: N/A");
  s.columnHead();
  s.text(TextAlign::kLeft, s.codeX(), 18 * L, "PRODUCT CODE");
  s.text(TextAlign::kRight, g.R - 60, 18 * L, "LINE COST");

  // The shop's and the customer's lines stop short of the right-hand column.
  const int left = letterhead ? g.PX + 7 * L + 40 : g.PX + 40;
  const int width = right - left - g.W;
  const std::string lines[] = {
      ReadText(p.headingLines[1]),
      ReadText(p.headingLines[2]),
      ReadText(p.headingLines[5]),
      "CUSTOMER",
      account ? ReadText(sale.customerName) : "NAME:",
      account ? ReadText(sale.customerRoad) : "ADDRESS:",
      account ? ReadText(sale.customerArea) : "TELEPHONE:",
      ReadText(sale.customerTown),
      ReadText(sale.customerPostCode),
  };
  const int rows[] = {2, 3, 4, 6, 7, 8, 9, 10, 11};
  for (int k = 0; k < 9; ++k) s.fitted(TextAlign::kLeft, left, H + rows[k] * L, lines[k], width);

  s.regular();
  s.frame(17 * L + L / 2);
  s.pageNumber(TextAlign::kLeft, right, H + 6 * L, page, pages);
  const int used = s.itemTable(groups, plan[static_cast<std::size_t>(page)],
                               TableStyle{21, CodeColumn::kNumberOrDash});
  const int E = used + 1;
  const int tableFoot = (E + 21) * L + L / 2;
  s.lineAcross(tableFoot);
  s.columnLine(17 * L + L / 2, tableFoot);
  if (!last) return pages;

  const std::string symbol = ReadText(p.currencySymbol);
  s.bottomBox({"CUSTOMER REF", "TELEPHONE", "NOTES", "ITEMS"},
              {account ? Number(sale.customerNumber) : std::string("Not Applicable"),
               account ? ReadText(sale.customerTelephone) : std::string(), ReadText(sale.note),
               Number(sale.lineCount())});
  s.bold();
  s.text(TextAlign::kLeft, g.PX + 40, (E + 23) * L,
         "SUBTOTAL: " + symbol + FormatMoney(sale.subtotal));
  s.text(TextAlign::kRight, g.R - 60, g.F - g.LPY - 3 * L / 2 + 20,
         "TOTAL: " + symbol + FormatMoney(sale.grandTotal));
  s.regular();
  s.bar((E + 24) * L + L / 2);
  return pages;
}

}  // namespace orvo
