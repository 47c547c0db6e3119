// Printers through Qt and CUPS.
#include "platform/print/qt/qt_printers.h"

#include <QAbstractPrintDialog>
#include <QPrintDialog>
#include <QPrinterInfo>

#include "platform/print/qt/cups_queues.h"
#include "platform/print/qt/qt_printer_context.h"

namespace orvo {

Result<std::vector<PrinterInfo>> QtPrinters::enumerate() { return CupsQueues(); }

std::unique_ptr<PrinterContext> QtPrinters::printDialog(PrintDialogMode mode) {
  if (mode == PrintDialogMode::kSilent) {
    const QPrinterInfo def = QPrinterInfo::defaultPrinter();
    if (def.isNull()) return nullptr;
    return std::make_unique<QtPrinterContext>(
        std::make_unique<QPrinter>(def, QPrinter::HighResolution), 1);
  }
  auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
  QPrintDialog dialog(printer.get());
  dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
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
