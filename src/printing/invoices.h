// Invoice 1 (kind 2406), Invoice 2 (2401), the custom invoice (2409) and the delivery note
// (2419): full pages drawn on pages the caller has started. A sale whose item groups do not
// fit above what follows the table continues on further pages: each page has the frame,
// the title, the heading and the column head; the totals, the customer block, the terms,
// the signatures and the barcode are on the last page only.
#pragma once

#include "platform/gdi/canvas.h"
#include "printing/invoice_inputs.h"

namespace orvo {

// Option longs of the custom invoice: the row of each element (0 leaves it out) and its
// switches.
enum CustomInvoiceOption : int {
  kInvoiceRowHeading0 = 140,    // 41190-41210: rows of the receipt elements 0 to 5
  kInvoiceRowTime = 146,        // 41214
  kInvoiceRowItems = 147,       // 41218: column head and item table
  kInvoiceRowCustomer = 148,    // 41222: customer name and address
  kInvoiceRowTerms = 149,       // 41226
  kInvoiceRowCustomerId = 150,  // 41230
  kInvoiceRowNetTotal = 151,    // 41234
  kInvoiceRowTax = 152,         // 41238
  kInvoiceRowDiscount = 153,    // 41242
  kInvoiceRowTotal = 154,       // 41246
  kInvoiceRowAssociate = 155,   // 41250
  kInvoiceRowNumber = 156,      // 41254
  kInvoiceRowBalance = 157,     // 41258
  kInvoiceRowNote = 164,        // 41286
};
// Elements of the long[200] at 39830 that describe the custom heading font (40234-40286).
enum CustomHeadingFont : int {
  kHeadingFontOn = 101,  // 40234: the heading lines in this font
  kHeadingFontHeight = 102,
  kHeadingFontWidth,
  kHeadingFontEscapement,
  kHeadingFontOrientation,
  kHeadingFontWeight,
  kHeadingFontItalic,  // 107-114: low bytes only
  kHeadingFontUnderline,
  kHeadingFontStrikeOut,
  kHeadingFontCharSet,
  kHeadingFontOutPrecision,
  kHeadingFontClipPrecision,
  kHeadingFontQuality,
  kHeadingFontPitchAndFamily,
};

// Draws page `page` (from 0) of the document of `kind` and returns how many pages the
// document has. Any other kind does only the common set-up and returns 0. Messages are
// shown on the first page only. The canvas's selected font is the same afterwards.
int DrawInvoice(Canvas& c, const InvoiceInputs& in, int kind, int page = 0);

}  // namespace orvo
