// The four layouts behind DrawInvoice, each drawing one page on a set-up sheet and
// returning the number of pages of its document.
#pragma once

#include "printing/invoice_sheet.h"

namespace orvo {

int DrawInvoice1(InvoiceSheet& s, int page);
int DrawInvoice2(InvoiceSheet& s, int page);
int DrawDeliveryNote(InvoiceSheet& s, int page);
int DrawCustomInvoice(InvoiceSheet& s, int page);

// Rows below the table start of a continued page: the item box ends half a row above the
// frame's foot.
int FullPageRows(const InvoiceGeometry& g);
// a / b rounded down (room left on a page can be negative).
int FloorDiv(int a, int b);

}  // namespace orvo
