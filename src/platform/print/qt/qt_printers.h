// The real Printers: queues and raw jobs from CUPS, the print dialog and printers by name
// through Qt (QPrintDialog, QPrinterInfo), documents drawn with QPainter on a QPrinter.
#pragma once

#include "platform/print/printers.h"

namespace orvo {

class QtPrinters final : public Printers {
 public:
  Result<std::vector<PrinterInfo>> enumerate() override;
  std::unique_ptr<PrinterContext> printDialog(PrintDialogMode mode,
                                              Paper paper = Paper::kPrinterDefault) override;
  std::unique_ptr<PrinterContext> open(std::string_view name) override;
  Status rawJob(std::string_view printer, std::string_view document, ByteSpan bytes) override;
};

}  // namespace orvo
