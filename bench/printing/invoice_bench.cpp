// A 400-line invoice of 400 different items (Invoice 1, several A4 pages) drawn on a
// recording canvas and written to a PDF file, each beside the till receipt of the same sale
// on the same kind of surface: the time the till spends before the printer has the job.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QPainter>
#include <QPrinter>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "doubles/recording_canvas.h"
#include "platform/gdi/qt/qt_canvas.h"
#include "platform/print/qt/qt_printer_context.h"
#include "platform/print/qt/qt_printers.h"
#include "printing/document_kinds.h"
#include "printing/invoice_inputs.h"
#include "printing/invoices.h"
#include "printing/receipt_inputs.h"
#include "printing/till_receipt.h"
#include "serverlink/record_text.h"

namespace orvo {
namespace {

// One filled sale for the benchmarks here. `invoice()` and `receipt()` return inputs that hold
// pointers to `p` and `s`, not copies, so the object they came from must outlive them and stay
// where it is.
struct Sale {
  ParametersRecord p{};
  TransactionRecord s{};
  Sale() {
    WriteText(p.headingLines[0], "CORNER STORES");
    WriteText(p.headingLines[1], "12 High Street, Riverton");
    WriteText(p.currencySymbol, "$");
    p.operatorNumber = 1;
    WriteText(p.operatorNames[0], "Jo");
    s.number = 1042;
    s.customerNumber = 5001;
    WriteText(s.customerName, "Hollis & Daughters Ltd");
    WriteText(s.time, "14:05");
    WriteText(s.date, "Fri 18 Dec 26");
    // Each line gets its own item number and description, so no two lines are the same item and
    // the document has the full number of different lines.
    for (int i = 0; i < TransactionRecord::kMaxLines; ++i) {
      char desc[40];
      std::snprintf(desc, sizeof desc, "Garden item no. %03d", i);
      s.itemNumbers[i] = 20000 + i;
      WriteText(s.descriptions[i], desc);
      s.nonTaxable[i] = 0.99f + static_cast<float>(i % 9);
      s.lineTotal[i] = s.nonTaxable[i];
      s.subtotal += s.nonTaxable[i];
    }
    s.grandTotal = s.subtotal;
    s.setLineCount(TransactionRecord::kMaxLines);
  }
  InvoiceInputs invoice() const {
    InvoiceInputs in;
    in.receipt = receipt();
    in.customerTerms = 3;
    return in;
  }
  ReceiptInputs receipt() const {
    ReceiptInputs in;
    in.params = &p;
    in.sale = &s;
    return in;
  }
};

// Built on the first call and kept until exit, which keeps the pointers in the inputs valid. The
// benchmarks call it before their loops, so filling the sale is not timed.
const Sale& TheSale() {
  static const Sale sale;
  return sale;
}

void BM_Invoice1Recording(benchmark::State& state) {
  const InvoiceInputs in = TheSale().invoice();
  int pages = 0;
  for (auto _ : state) {
    // Page 0 is drawn first because its return value is the page count. With a count of 3, the
    // inner loop then draws pages 1 and 2, each on its own canvas.
    RecordingCanvas first;
    first.usePrinterPage(600);
    pages = DrawInvoice(first, in, kDocInvoice1, 0);
    for (int page = 1; page < pages; ++page) {
      RecordingCanvas c;
      c.usePrinterPage(600);
      DrawInvoice(c, in, kDocInvoice1, page);
      benchmark::DoNotOptimize(c.ops().size());
    }
  }
  state.counters["pages"] = pages;
}

void BM_ReceiptRecording(benchmark::State& state) {
  const ReceiptInputs in = TheSale().receipt();
  for (auto _ : state) {
    RecordingCanvas c;
    c.usePrinterPage(203);
    DrawReceipt(c, in, kDocStandardReceipt);
    benchmark::DoNotOptimize(c.ops().size());
  }
}

// The process id keeps two runs at the same time apart. Both PDF benchmarks write this one path,
// each iteration replacing the file before it, and `main` removes it at the end.
std::filesystem::path PdfFile() {
  return std::filesystem::temp_directory_path() /
         ("orvo-bench-invoice-" + std::to_string(::getpid()) + ".pdf");
}

std::unique_ptr<QPrinter> PdfPrinter(Paper paper) {
  auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
  printer->setOutputFormat(QPrinter::PdfFormat);
  printer->setOutputFileName(QString::fromStdString(PdfFile().string()));
  UsePaper(*printer, paper);
  // This paper gets its size and resolution here: 80 mm at 203 dots per inch is about 639 dots
  // across, and 2000 mm of length leaves room for the receipt on a single page.
  if (paper == Paper::kPrinterDefault) {
    printer->setPageSize(QPageSize(QSizeF(80, 2000), QPageSize::Millimeter));
    printer->setResolution(203);
  }
  return printer;
}

// The whole job as the print job runs it: document, pages, end (the file written).
void BM_Invoice1Pdf(benchmark::State& state) {
  const InvoiceInputs in = TheSale().invoice();
  for (auto _ : state) {
    // The printer is made inside the loop, so its set-up counts in the time of each job.
    QtPrinterContext printer(PdfPrinter(Paper::kA4), 1);
    printer.startDocument("Orvo");
    // One page is assumed until page 0 has been drawn and returned the real count. A page that
    // cannot be started ends the loop early.
    int pages = 1;
    for (int page = 0; page < pages && printer.startPage(); ++page) {
      const int n = DrawInvoice(printer.canvas(), in, kDocInvoice1, page);
      if (page == 0) pages = n;
      printer.endPage();
    }
    printer.endDocument();
  }
  // Measures the file the last iteration left, so it must come after `endDocument()`. This form of
  // `file_size` throws when there is no file.
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(PdfFile()));
}

void BM_ReceiptPdf(benchmark::State& state) {
  const ReceiptInputs in = TheSale().receipt();
  for (auto _ : state) {
    QtPrinterContext printer(PdfPrinter(Paper::kPrinterDefault), 1);
    printer.startDocument("Orvo");
    printer.startPage();
    DrawReceipt(printer.canvas(), in, kDocStandardReceipt);
    printer.endPage();
    printer.endDocument();
  }
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(PdfFile()));
}

BENCHMARK(BM_Invoice1Recording)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReceiptRecording)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Invoice1Pdf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReceiptPdf)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orvo

int main(int argc, char** argv) {
  // Qt chooses its platform plugin while the application object is constructed, so this has to be
  // set before it. The offscreen plugin lets the benchmark run without a display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // With an error code, a missing file is no failure, as when a filter ran only the recording
  // benchmarks.
  std::error_code ec;
  std::filesystem::remove(orvo::PdfFile(), ec);
  return 0;
}
