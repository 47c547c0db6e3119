// The printers of this computer as the till uses them: enumerate them, obtain one (by the
// print dialog, shown or silent, or by name), run documents of pages drawn on a Canvas on
// it, and send raw byte jobs (the drawer pulse). Implemented by print/qt (QPrinter + CUPS)
// and, for tests, by RecordingPrinters.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/coding.h"
#include "platform/base/status.h"

namespace orvo {

class Canvas;

struct PrinterInfo {
  std::string name;    // queue name, also what open() takes
  std::string driver;  // make and model
  std::string port;    // device address (e.g. "usb://...", "file:/...")
  bool operator==(const PrinterInfo&) const = default;
};

// An obtained printer, like a printer device context: documents are run on it one after
// another (one per copy) and it is released at the end. Drawing happens on canvas()
// between startPage() and endPage(); the canvas's device caps are those of the printer.
class PrinterContext {
 public:
  virtual ~PrinterContext() = default;
  // Copies asked for in the print dialog; 1 when no dialog was shown. The caller runs
  // one document per copy.
  virtual int copies() const = 0;
  virtual bool startDocument(std::string_view name) = 0;
  virtual bool startPage() = 0;
  virtual Canvas& canvas() = 0;
  virtual bool endPage() = 0;
  virtual bool endDocument() = 0;    // the document goes to the printer
  virtual void abortDocument() = 0;  // the document is thrown away
  // Gives the printer back; false when that fails ("Unable to release printer").
  virtual bool release() = 0;
};

enum class PrintDialogMode { kShown, kSilent };  // silent: the system default, no dialog

// The page a document is laid out for: the dialog starts with its paper and a silent job
// uses it, when the printer takes it (else the printer's own paper). kA4 is an A4 page of
// 600 device units to the inch, the page the invoices are drawn for.
enum class Paper { kPrinterDefault, kA4 };

class Printers {
 public:
  virtual ~Printers() = default;
  // Local and connected printers in the system's order; a failure when they cannot be read.
  virtual Result<std::vector<PrinterInfo>> enumerate() = 0;
  // The print dialog; null when it is cancelled or no printer can be had.
  virtual std::unique_ptr<PrinterContext> printDialog(PrintDialogMode mode,
                                                      Paper paper = Paper::kPrinterDefault) = 0;
  // A printer by its name, without any dialog; null when there is no such printer.
  virtual std::unique_ptr<PrinterContext> open(std::string_view name) = 0;
  // One raw document of `bytes` (no filtering) to the named printer. NotFound when the
  // printer cannot be opened; IoError when the job cannot be made or sent.
  virtual Status rawJob(std::string_view printer, std::string_view document, ByteSpan bytes) = 0;
};

}  // namespace orvo
