// Obtaining a printer, running the document once per copy, releasing the printer.
#include "printing/print_job.h"

#include <memory>
#include <string>

#include "platform/base/cp1252.h"
#include "platform/print/printers.h"
#include "platform/ui/ui.h"
#include "printing/document_kinds.h"
#include "printing/invoice_inputs.h"
#include "printing/invoices.h"
#include "printing/receipt_inputs.h"
#include "printing/till_receipt.h"
#include "serverlink/record_text.h"
#include "serverlink/terminal.h"

namespace orvo {

namespace {

// Turns each print request into a Job, which says how the printer is obtained and how often the
// document runs, and a painter, which draws one page and returns the page count. Run takes both:
// it obtains the printer, runs one document per copy and releases the printer at the end. The
// painters hold references to the Terminal or to the caller's paint function, which works because
// Run is finished with them before the entry point returns.
constexpr const char* kDocumentName = "Orvo";

enum class Obtain { kNamedOrDialog, kDialog, kSilent };

// Draws page `page` of a document and returns how many pages it has.
using DocumentPainter = std::function<int(Canvas&, int page)>;

struct Job {
  Obtain obtain = Obtain::kDialog;
  PrintDialogMode mode = PrintDialogMode::kShown;
  Paper paper = Paper::kPrinterDefault;
  int repeat = 1;
  bool customReceipt = false;
  ReceiptPortSequence* portSequence = nullptr;
};

// The named printer is tried only when a choice other than 0 is stored. If it cannot be opened,
// that result goes back as it is, without falling back to the dialog. The job's mode counts only
// on the last path.
std::unique_ptr<PrinterContext> ObtainPrinter(Terminal& t, const Job& job) {
  Printers* printers = t.sys.printers;
  if (!printers) return nullptr;
  if (job.obtain == Obtain::kSilent) {
    return printers->printDialog(PrintDialogMode::kSilent, job.paper);
  }
  if (job.obtain == Obtain::kNamedOrDialog && t.live.receiptPrinterChoice() != 0) {
    const std::string name = ReadText(t.live.receiptPrinter, ParametersRecord::kPrinterNameSize);
    return printers->open(Cp1252ToUtf8(name));
  }
  return printers->printDialog(job.mode, job.paper);
}

PrintOutcome Run(Terminal& t, const Job& job, const DocumentPainter& paint) {
  std::unique_ptr<PrinterContext> printer = ObtainPrinter(t, job);
  if (!printer) {
    // A cancelled dialog says nothing; a computer without any printer says why nothing came.
    if (t.sys.printers && t.sys.ui) {
      const Result<std::vector<PrinterInfo>> all = t.sys.printers->enumerate();
      if (all.ok() && all->empty())
        t.sys.ui->messageBox(Owner::kMainWindow,
                             "There is no printer on this computer: nothing was printed.",
                             "Problem");
    }
    return PrintOutcome::kNoPrinter;
  }
  // Both factors are raised to at least 1 and then multiplied: 3 copies from the printer and a
  // repeat of 2 run 6 documents.
  const int copies =
      (printer->copies() < 1 ? 1 : printer->copies()) * (job.repeat < 1 ? 1 : job.repeat);
  for (int copy = 0; copy < copies; ++copy) {
    if (printer->startDocument(kDocumentName)) {
      // The first page tells how many follow; a page the printer refuses ends the document.
      int pages = 1;
      for (int page = 0; page < pages && printer->startPage(); ++page) {
        const int n = paint(printer->canvas(), page);
        // Only the first page's answer sets the loop's limit. An invoice that returns 3 goes on
        // with pages 1 and 2; a painter that returns 0 ends the document after this page.
        if (page == 0) pages = n;
        printer->endPage();
      }
      printer->endDocument();
    }
    // Inside the copy loop and after the document has ended, so the sequence follows each copy and
    // not just the last one.
    if (job.customReceipt && job.portSequence) job.portSequence->sendAfterCustomReceipt(t);
  }
  if (!printer->release() && t.sys.ui) {
    t.sys.ui->messageBox(Owner::kMainWindow, "Unable to release printer", "Problem");
  }
  return PrintOutcome::kPrinted;
}

// The inputs are built from the Terminal again for each page instead of being kept in the painter.
// Receipts ignore the page number and answer 1, so they stay on a single page.
DocumentPainter PainterOf(Terminal& t, int kind) {
  if (IsInvoice(kind)) {
    return [&t, kind](Canvas& c, int page) {
      return DrawInvoice(c, InvoiceInputs::From(t), kind, page);
    };
  }
  return [&t, kind](Canvas& c, int) {
    DrawReceipt(c, ReceiptInputs::From(t), kind);
    return 1;
  };
}

DocumentPainter OnePage(const PagePainter& paint) {
  return [&paint](Canvas& c, int) {
    paint(c);
    return 1;
  };
}

}  // namespace

bool CanDrawDocument(int kind) { return IsReceipt(kind) || IsInvoice(kind); }

PrintOutcome PrintDocument(Terminal& t, int kind, const PrintOptions& options) {
  if (!CanDrawDocument(kind)) return PrintOutcome::kNothing;
  Job job;
  job.obtain = IsReceipt(kind) ? Obtain::kNamedOrDialog : Obtain::kDialog;
  // An option value of 0 means the dialog is omitted. The mode has no effect on a receipt that
  // goes to a named printer, because that path opens no dialog.
  job.mode = options.saleDocument && t.live.option(kOptShowPrintDialog) == 0
                 ? PrintDialogMode::kSilent
                 : PrintDialogMode::kShown;
  job.repeat = options.repeat;
  job.paper = IsInvoice(kind) ? Paper::kA4 : Paper::kPrinterDefault;
  job.customReceipt = kind == kDocCustomReceipt;
  job.portSequence = options.portSequence;
  return Run(t, job, PainterOf(t, kind));
}

PrintOutcome PrintSaleDocument(Terminal& t, int kind, ReceiptPortSequence* portSequence) {
  PrintOptions options;
  options.portSequence = portSequence;
  return PrintDocument(t, kind, options);
}

PrintOutcome PrintAutomaticDocument(Terminal& t, ReceiptPortSequence* portSequence) {
  const int kind = AutomaticDocumentKind(t.live.optionLong(kOptAutoReceipt));
  if (kind == 0) return PrintOutcome::kNothing;
  PrintOptions options;
  options.repeat = t.live.optionLong(kOptTwoCopies) != 0 ? 2 : 1;
  options.portSequence = portSequence;
  return PrintDocument(t, kind, options);
}

PrintOutcome PrintKitchenCopy(Terminal& t) {
  Job job;
  job.obtain = Obtain::kSilent;
  return Run(t, job, PainterOf(t, kDocStandardReceipt));
}

PrintOutcome PrintRefundReceipt(Terminal& t) {
  PrintOptions options;
  // Turning this off is what forces the dialog to be shown, whatever the omit setting says.
  options.saleDocument = false;
  return PrintDocument(t, kDocStandardReceipt, options);
}

PrintOutcome PrintWithDialog(Terminal& t, const PagePainter& paint) {
  Job job;
  job.obtain = Obtain::kDialog;
  job.mode = PrintDialogMode::kShown;
  return Run(t, job, OnePage(paint));
}

}  // namespace orvo
