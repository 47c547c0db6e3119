// An obtained QPrinter: each document is one QPainter session on it, drawn through a
// QtCanvas whose device caps are the printer's page.
#pragma once

#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <memory>
#include <optional>

#include "platform/gdi/qt/qt_canvas.h"
#include "platform/print/printers.h"

namespace orvo {

class QtPrinterContext final : public PrinterContext {
 public:
  QtPrinterContext(std::unique_ptr<QPrinter> printer, int copies);
  ~QtPrinterContext() override;

  QPrinter& printer() { return *printer_; }

  int copies() const override { return copies_; }
  bool startDocument(std::string_view name) override;
  bool startPage() override;
  Canvas& canvas() override;
  bool endPage() override;
  bool endDocument() override;
  void abortDocument() override;
  bool release() override;

 private:
  std::unique_ptr<QPrinter> printer_;
  int copies_;
  std::optional<QPainter> painter_;
  std::unique_ptr<QtCanvas> canvas_;
  bool firstPage_ = true;
  // Drawing outside a document lands here and goes nowhere.
  QImage scratchImage_{8, 8, QImage::Format_RGB32};
  std::optional<QPainter> scratchPainter_;
  std::unique_ptr<QtCanvas> scratch_;
};

}  // namespace orvo
