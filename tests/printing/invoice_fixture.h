// Invoices on an A4 page at 300 dpi: its quantities under the recording canvas's metrics
// rule, a customer on account, and drawing one page or every page of a document.
#pragma once

#include <string>
#include <vector>

#include "printing/invoice_inputs.h"
#include "printing/invoice_sheet.h"
#include "printing/invoices.h"
#include "printing_fixture.h"

namespace orvo {

// usePrinterPage(300): 2380 x 3407 dots inside a 50-dot margin. The 9-point font is 38 dots
// (cell 47, leading 5), so L = 52 and W = 18.
namespace a4 {
inline constexpr int L = 52, W = 18, C = 1190, V = 3407, PX = 50, PY = 50, LPY = 300;
inline constexpr int H = V * 2 / 40;  // 170
inline constexpr int F = V - PY;      // 3357
inline constexpr int R = 2 * C - PX;  // 2330
inline constexpr int CodeX = PX + 42 * W + 80;
inline constexpr int ColumnLineX = PX + 41 * W + 80;
}  // namespace a4

class InvoiceTest : public PrintingTest {
 protected:
  InvoiceTest() {
    printers_.preparePage = [](RecordingCanvas& c) { c.usePrinterPage(300); };
    WriteText(sale().time, "14:05");
    WriteText(sale().date, "Fri 18 Dec 26");
  }

  // Customer 5001 on account with terms 3 (discount code 3, period code 4).
  void onAccount() {
    TransactionRecord& s = sale();
    s.customerNumber = 5001;
    WriteText(s.customerName, "Hollis & Daughters Ltd");
    WriteText(s.customerRoad, "4 Mill Lane");
    WriteText(s.customerArea, "Eastgate");
    WriteText(s.customerTown, "Riverton");
    WriteText(s.customerPostCode, "RV2 9QT");
    WriteText(s.customerTelephone, "01234 998877");
    s.balanceBefore = 120.50f;
    s.balanceAfter = 120.50f + s.grandTotal;
    WriteText(s.paymentType, "Credit");
    t_->customer.number = 5001;
    t_->customer.terms = 3;
    p().printerAndTerms[3] = 3;
    p().optionTable[kOptTermsCreditBase + 3] = 4;
  }

  InvoiceInputs inputs() const { return InvoiceInputs::From(*t_); }

  // Page `page` of the document; `pages` receives the page count.
  RecordingCanvas page(int kind, int page = 0, int* pages = nullptr) {
    RecordingCanvas c;
    c.usePrinterPage(300);
    const int n = DrawInvoice(c, inputs(), kind, page);
    if (pages) *pages = n;
    return c;
  }

  // Every page of the document.
  std::vector<RecordingCanvas> pages(int kind) {
    int n = 0;
    std::vector<RecordingCanvas> out;
    out.push_back(page(kind, 0, &n));
    for (int k = 1; k < n; ++k) out.push_back(page(kind, k));
    return out;
  }
};

inline bool At(const DrawOp* o, int x, int y) { return o && o->at == Point{x, y}; }

}  // namespace orvo
