// The real Printers: queues and raw jobs from CUPS, the print dialog and printers by name
// through Qt (QPrintDialog, QPrinterInfo), documents drawn with QPainter on a QPrinter.
#pragma once

#include <QPrinter>

#include "platform/print/printers.h"

namespace orvo {

// Device units of the A4 page: the resolution its layouts are drawn for.
inline constexpr int kA4Dpi = 600;

// Sets up a printer for a document asking for `paper` (before its print dialog is shown).
void UsePaper(QPrinter& printer, Paper paper);

class QtPrinters final : public Printers {
 public:
  Result<std::vector<PrinterInfo>> enumerate() override;
  std::unique_ptr<PrinterContext> printDialog(PrintDialogMode mode,
                                              Paper paper = Paper::kPrinterDefault) override;
  std::unique_ptr<PrinterContext> open(std::string_view name) override;
  Status rawJob(std::string_view printer, std::string_view document, ByteSpan bytes) override;
};

}  // namespace orvo
