// Documents and pages on a QPrinter.
#include "platform/print/qt/qt_printer_context.h"

#include <QString>

namespace orvo {

// A copy count below 1 becomes 1, so a caller looping over copies() runs at least one document.
QtPrinterContext::QtPrinterContext(std::unique_ptr<QPrinter> printer, int copies)
    : printer_(std::move(printer)), copies_(copies < 1 ? 1 : copies) {}

// A document still open is thrown away, not printed. The scratch canvas goes before its painter,
// which it refers to.
QtPrinterContext::~QtPrinterContext() {
  if (painter_) abortDocument();
  scratch_.reset();
  if (scratchPainter_) scratchPainter_->end();
}

bool QtPrinterContext::startDocument(std::string_view name) {
  if (painter_) return false;
  printer_->setDocName(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
  painter_.emplace();
  if (!painter_->begin(printer_.get())) {
    // A held painter_ is what marks a document as open, so a failed begin must clear it.
    painter_.reset();
    return false;
  }
  // Made only after begin succeeds: the canvas needs an active painter to read the page's device
  // caps.
  canvas_ = std::make_unique<QtCanvas>(*painter_);
  firstPage_ = true;
  return true;
}

bool QtPrinterContext::startPage() {
  if (!painter_) return false;
  // QPainter::begin opened the first page; later pages are asked for.
  if (!firstPage_ && !printer_->newPage()) return false;
  firstPage_ = false;
  return true;
}

// The reference is good only until the document ends, which destroys canvas_; fetch it again for
// each document.
Canvas& QtPrinterContext::canvas() {
  if (canvas_) return *canvas_;
  if (!scratch_) {
    scratchPainter_.emplace(&scratchImage_);
    scratch_ = std::make_unique<QtCanvas>(*scratchPainter_);
  }
  return *scratch_;
}

// Nothing is ejected here; the break comes with the next startPage(), so no blank page trails the
// last one.
bool QtPrinterContext::endPage() { return painter_.has_value(); }

bool QtPrinterContext::endDocument() {
  if (!painter_) return false;
  canvas_.reset();
  const bool ok = painter_->end();
  painter_.reset();
  return ok;
}

void QtPrinterContext::abortDocument() {
  if (!painter_) return;
  // Comes before end(), which would otherwise complete the document.
  printer_->abort();
  canvas_.reset();
  painter_->end();
  painter_.reset();
}

bool QtPrinterContext::release() {
  if (painter_) abortDocument();
  return true;
}

}  // namespace orvo
