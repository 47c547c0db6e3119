// Choosing the invoice layout, and what the fixed layouts share about their pages.
#include "printing/invoices.h"

#include "printing/document_kinds.h"
#include "printing/invoice_layouts.h"

namespace orvo {

int FloorDiv(int a, int b) {
  const int q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

int FullPageRows(const InvoiceGeometry& g) {
  // The item box of E = rows + 1 ends at (E + 21)L + L/2, half a row above the frame's foot.
  return FloorDiv(g.F - 10, g.L) - 23;
}

int DrawInvoice(Canvas& c, const InvoiceInputs& in, int kind, int page) {
  InvoiceSheet sheet(c, in, page == 0);
  switch (kind) {
    case kDocInvoice1:
      return DrawInvoice1(sheet, page);
    case kDocInvoice2:
      return DrawInvoice2(sheet, page);
    case kDocDeliveryNote:
      return DrawDeliveryNote(sheet, page);
    case kDocCustomInvoice:
      return DrawCustomInvoice(sheet, page);
    default:
      return 0;
  }
}

}  // namespace orvo
