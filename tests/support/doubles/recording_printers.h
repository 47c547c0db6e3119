// A Printers for tests: a set of installed printers, a scripted print dialog, and a record of
// every document (its pages as RecordingCanvases) and every raw job (its bytes).
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "doubles/recording_canvas.h"
#include "platform/print/printers.h"

namespace orvo {

struct RecordedDocument {
  std::string printer;  // the printer it went to
  std::string name;     // document name
  std::deque<RecordingCanvas> pages;
  Paper paper = Paper::kPrinterDefault;  // what the print dialog was asked for
  bool ended = false;                    // endDocument was called
  bool aborted = false;                  // abortDocument was called
};

struct RecordedRawJob {
  std::string printer;
  std::string document;
  Bytes bytes;
};

class RecordingPrinters : public Printers {
 public:
  // How the next shown print dialog is answered.
  struct DialogAnswer {
    bool cancel = false;
    std::string printer;  // empty: the default printer
    int copies = 1;
  };

  // The world as the test sets it up.
  std::vector<PrinterInfo> installed;
  std::string defaultPrinter;  // empty: there is no default printer
  bool enumerationFails = false;
  bool startDocumentFails = false;
  bool releaseFails = false;
  // Applied to every new page canvas; by default a 300-dpi A4 page.
  std::function<void(RecordingCanvas&)> preparePage;
  // Queued answers; a shown dialog with none queued is answered OK on the default printer.
  std::deque<DialogAnswer> dialogAnswers;

  // What happened, in order.
  std::vector<RecordedDocument> documents;
  std::vector<RecordedRawJob> rawJobs;
  std::vector<std::string> events;  // "dialog", "silent", "open NAME", "release", ...
  int shownDialogs = 0;
  int silentDialogs = 0;
  int opened = 0;
  int released = 0;

  void install(std::string name, std::string driver = "Generic",
               std::string port = "usb://receipt");
  // Pages of every ended document, in order.
  std::vector<const RecordingCanvas*> printedPages() const;

  Result<std::vector<PrinterInfo>> enumerate() override;
  std::unique_ptr<PrinterContext> printDialog(PrintDialogMode mode,
                                              Paper paper = Paper::kPrinterDefault) override;
  std::unique_ptr<PrinterContext> open(std::string_view name) override;
  Status rawJob(std::string_view printer, std::string_view document, ByteSpan bytes) override;

 private:
  class Context;
  bool installedName(std::string_view name) const;
  std::unique_ptr<PrinterContext> contextFor(std::string printer, int copies,
                                             Paper paper = Paper::kPrinterDefault);
};

}  // namespace orvo
