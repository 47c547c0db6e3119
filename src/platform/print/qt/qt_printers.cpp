// Printers through Qt and CUPS.
#include "platform/print/qt/qt_printers.h"

#include <QAbstractPrintDialog>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinterInfo>
#include <algorithm>

#include "platform/print/qt/cups_queues.h"
#include "platform/print/qt/qt_printer_context.h"

namespace orvo {

Result<std::vector<PrinterInfo>> QtPrinters::enumerate() { return CupsQueues(); }

void UsePaper(QPrinter& printer, Paper paper) {
  if (paper != Paper::kA4) return;
  printer.setResolution(kA4Dpi);
  // A4 on a printer that takes it (or says nothing about its papers); the printer's own
  // paper otherwise, so nothing is cut off a page the printer cannot feed.
  const QPageSize a4(QPageSize::A4);
  const QPrinterInfo info(printer);
  const QList<QPageSize> sizes = info.isNull() ? QList<QPageSize>{} : info.supportedPageSizes();
  const bool takesA4 =
      sizes.isEmpty() || std::any_of(sizes.begin(), sizes.end(),
                                     [&](const QPageSize& s) { return s.isEquivalentTo(a4); });
  if (takesA4) printer.setPageSize(a4);
}

std::unique_ptr<PrinterContext> QtPrinters::printDialog(PrintDialogMode mode, Paper paper) {
  if (mode == PrintDialogMode::kSilent) {
    const QPrinterInfo def = QPrinterInfo::defaultPrinter();
    if (def.isNull()) return nullptr;
    auto printer = std::make_unique<QPrinter>(def, QPrinter::HighResolution);
    UsePaper(*printer, paper);
    return std::make_unique<QtPrinterContext>(std::move(printer), 1);
  }
  auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
  UsePaper(*printer, paper);
  QPrintDialog dialog(printer.get());
  // "Print to File (PDF)" stays in the list of printers: it is how a page is saved as PDF
  // where no printer is installed.
  dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
  dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
  if (dialog.exec() != QDialog::Accepted) return nullptr;
  // The copies are run as separate documents by the caller.
  const int copies = printer->copyCount();
  printer->setCopyCount(1);
  return std::make_unique<QtPrinterContext>(std::move(printer), copies);
}

std::unique_ptr<PrinterContext> QtPrinters::open(std::string_view name) {
  if (name.empty()) return nullptr;
  const QPrinterInfo info = QPrinterInfo::printerInfo(
      QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
  if (info.isNull()) return nullptr;
  return std::make_unique<QtPrinterContext>(
      std::make_unique<QPrinter>(info, QPrinter::HighResolution), 1);
}

Status QtPrinters::rawJob(std::string_view printer, std::string_view document, ByteSpan bytes) {
  return CupsRawJob(printer, document, bytes);
}

}  // namespace orvo
