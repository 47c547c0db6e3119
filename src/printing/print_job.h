// The print job: obtain a printer (the chosen receipt printer by name, or the print dialog,
// shown or silent), run one document "Orvo" per copy on it, and give it back. These are the
// entry points the sale, the summary dialog, the refund and the till totals call.
#pragma once

#include <functional>

#include "printing/receipt_port_sequence.h"

namespace orvo {

class Canvas;
struct Terminal;

// Draws one page of a document.
using PagePainter = std::function<void(Canvas&)>;

enum class PrintOutcome {
  kPrinted,    // a printer was obtained and the document run on it
  kNoPrinter,  // the dialog was cancelled or no printer could be had: nothing printed
  kNothing,    // there was nothing to print (no document of that kind)
};

struct PrintOptions {
  // A document of a sale: the print dialog is skipped (system default printer) when
  // "Omit print confirm" is set. Refund receipts and the totals pages are not.
  bool saleDocument = true;
  int repeat = 1;  // documents per copy (2 for the automatic document with "Two copies")
  // Sent after every copy of a custom receipt; null sends nothing.
  ReceiptPortSequence* portSequence = nullptr;
};

// One job of the document `kind` (2405 standard receipt, 2413 custom receipt, 2406 Invoice
// 1, 2401 Invoice 2, 2409 custom invoice, 2419 delivery note; kNothing for any other).
// Invoices ask for A4 and may run to several pages.
PrintOutcome PrintDocument(Terminal& t, int kind, const PrintOptions& options = {});

// A sale document asked for on the summary dialog ("&Standard receipt" 2405, "&Custom
// receipt" 2413, ...); a custom receipt is followed by the custom-receipt port sequence.
PrintOutcome PrintSaleDocument(Terminal& t, int kind,
                               ReceiptPortSequence* portSequence = &PeripheralsPortSequence());

// The automatic document after a sale (setting 40630, twice with "Two copies").
// kNoPrinter means the job failed, and the kitchen copy is then skipped too.
PrintOutcome PrintAutomaticDocument(Terminal& t,
                                    ReceiptPortSequence* portSequence = &PeripheralsPortSequence());

// One standard receipt on the system's default printer, without a dialog; never the named
// receipt printer.
PrintOutcome PrintKitchenCopy(Terminal& t);

// The refund receipt: the standard receipt on the chosen receipt printer, else through the
// print dialog (always shown).
PrintOutcome PrintRefundReceipt(Terminal& t);

// Pages through the print dialog, always shown (the terminal summary and closeout).
PrintOutcome PrintWithDialog(Terminal& t, const PagePainter& paint);

// Whether a document of `kind` can be drawn.
bool CanDrawDocument(int kind);

}  // namespace orvo
