// Obtaining a printer, running the document once per copy, releasing the printer.
#include "printing/print_job.h"

#include <memory>
#include <string>

#include "platform/base/cp1252.h"
#include "platform/print/printers.h"
#include "platform/ui/ui.h"
#include "printing/document_kinds.h"
#include "printing/receipt_inputs.h"
#include "printing/till_receipt.h"
#include "serverlink/record_text.h"
#include "serverlink/terminal.h"

namespace orvo {

namespace {

constexpr const char* kDocumentName = "Orvo";

enum class Obtain { kNamedOrDialog, kDialog, kSilent };

struct Job {
  Obtain obtain = Obtain::kDialog;
  PrintDialogMode mode = PrintDialogMode::kShown;
  int repeat = 1;
  bool customReceipt = false;
  ReceiptPortSequence* portSequence = nullptr;
};

std::unique_ptr<PrinterContext> ObtainPrinter(Terminal& t, const Job& job) {
  Printers* printers = t.sys.printers;
  if (!printers) return nullptr;
  if (job.obtain == Obtain::kSilent) return printers->printDialog(PrintDialogMode::kSilent);
  if (job.obtain == Obtain::kNamedOrDialog && t.live.receiptPrinterChoice() != 0) {
    const std::string name = ReadText(t.live.receiptPrinter, ParametersRecord::kPrinterNameSize);
    return printers->open(Cp1252ToUtf8(name));
  }
  return printers->printDialog(job.mode);
}

PrintOutcome Run(Terminal& t, const Job& job, const PagePainter& paint) {
  std::unique_ptr<PrinterContext> printer = ObtainPrinter(t, job);
  if (!printer) return PrintOutcome::kNoPrinter;
  const int copies =
      (printer->copies() < 1 ? 1 : printer->copies()) * (job.repeat < 1 ? 1 : job.repeat);
  for (int copy = 0; copy < copies; ++copy) {
    if (printer->startDocument(kDocumentName)) {
      if (printer->startPage()) {
        paint(printer->canvas());
        printer->endPage();
      }
      printer->endDocument();
    }
    if (job.customReceipt && job.portSequence) job.portSequence->sendAfterCustomReceipt(t);
  }
  if (!printer->release() && t.sys.ui) {
    t.sys.ui->messageBox(Owner::kMainWindow, "Unable to release printer", "Problem");
  }
  return PrintOutcome::kPrinted;
}

PagePainter DocumentPainter(Terminal& t, int kind) {
  return [&t, kind](Canvas& c) { DrawReceipt(c, ReceiptInputs::From(t), kind); };
}

}  // namespace

bool CanDrawDocument(int kind) { return IsReceipt(kind); }

PrintOutcome PrintDocument(Terminal& t, int kind, const PrintOptions& options) {
  if (!CanDrawDocument(kind)) return PrintOutcome::kNothing;
  Job job;
  job.obtain = IsReceipt(kind) ? Obtain::kNamedOrDialog : Obtain::kDialog;
  job.mode = options.saleDocument && t.live.option(kOptShowPrintDialog) == 0
                 ? PrintDialogMode::kSilent
                 : PrintDialogMode::kShown;
  job.repeat = options.repeat;
  job.customReceipt = kind == kDocCustomReceipt;
  job.portSequence = options.portSequence;
  return Run(t, job, DocumentPainter(t, kind));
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
  return Run(t, job, DocumentPainter(t, kDocStandardReceipt));
}

PrintOutcome PrintRefundReceipt(Terminal& t) {
  PrintOptions options;
  options.saleDocument = false;
  return PrintDocument(t, kDocStandardReceipt, options);
}

PrintOutcome PrintWithDialog(Terminal& t, const PagePainter& paint) {
  Job job;
  job.obtain = Obtain::kDialog;
  job.mode = PrintDialogMode::kShown;
  return Run(t, job, paint);
}

}  // namespace orvo
