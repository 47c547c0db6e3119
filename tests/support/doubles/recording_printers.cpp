// The recording printer service of the tests.
#include "doubles/recording_printers.h"

#include <algorithm>
#include <utility>

namespace orvo {

// Prints into memory: contexts log each step in the owning RecordingPrinters and draw on canvases
// stored in its documents. printDialog() and open() choose a printer and obtain a context from
// contextFor(). The context then expects startDocument(), startPage(), drawing through canvas(),
// endPage(), and endDocument() or abortDocument(). Contexts hold a reference to the owner, so it
// must outlive them.
class RecordingPrinters::Context final : public PrinterContext {
 public:
  Context(RecordingPrinters& owner, std::string printer, int copies, Paper paper)
      : owner_(owner), printer_(std::move(printer)), copies_(copies), paper_(paper) {
    // The scratch canvas is set up like a page, so code that measures before the first startPage()
    // sees the same device.
    prepare(scratch_);
  }

  int copies() const override { return copies_; }

  bool startDocument(std::string_view name) override {
    // Logged before the failure check, so a refused start leaves an event but no document.
    owner_.events.push_back("start " + std::string(name));
    if (owner_.startDocumentFails) return false;
    RecordedDocument doc;
    doc.printer = printer_;
    doc.name = std::string(name);
    doc.paper = paper_;
    owner_.documents.push_back(std::move(doc));
    // An index, not a pointer, because another context may start a document and make the vector
    // reallocate.
    document_ = owner_.documents.size() - 1;
    inDocument_ = true;
    return true;
  }

  bool startPage() override {
    if (!inDocument_) return false;
    owner_.events.push_back("page");
    RecordedDocument& doc = owner_.documents[document_];
    doc.pages.emplace_back();
    // Prepared in place; growing the deque at its end leaves references to earlier pages valid.
    prepare(doc.pages.back());
    return true;
  }

  // Drawing after endPage() still lands on the last page. Before the first page and after the
  // document has ended it goes to the scratch canvas.
  Canvas& canvas() override {
    if (inDocument_ && !owner_.documents[document_].pages.empty()) {
      return owner_.documents[document_].pages.back();
    }
    return scratch_;
  }

  bool endPage() override { return inDocument_; }

  bool endDocument() override {
    if (!inDocument_) return false;
    owner_.events.push_back("end");
    owner_.documents[document_].ended = true;
    // A later abortDocument() now does nothing, so this context marks a document as ended or
    // aborted, not both.
    inDocument_ = false;
    return true;
  }

  void abortDocument() override {
    if (!inDocument_) return;
    owner_.events.push_back("abort");
    owner_.documents[document_].aborted = true;
    inDocument_ = false;
  }

  bool release() override {
    owner_.events.push_back("release");
    ++owner_.released;
    return !owner_.releaseFails;
  }

 private:
  void prepare(RecordingCanvas& c) const {
    // The hook replaces the A4 default rather than adding to it, so it must set every cap it
    // needs.
    if (owner_.preparePage) {
      owner_.preparePage(c);
    } else {
      c.usePrinterPage(300);
    }
  }

  RecordingPrinters& owner_;
  std::string printer_;
  int copies_;
  Paper paper_;
  RecordingCanvas scratch_;
  std::size_t document_ = 0;
  bool inDocument_ = false;
};

void RecordingPrinters::install(std::string name, std::string driver, std::string port) {
  installed.push_back({std::move(name), std::move(driver), std::move(port)});
}

// The pointers lead into documents and may dangle once that vector changes. Aborted and unfinished
// documents are left out.
std::vector<const RecordingCanvas*> RecordingPrinters::printedPages() const {
  std::vector<const RecordingCanvas*> out;
  for (const RecordedDocument& d : documents) {
    if (!d.ended) continue;
    for (const RecordingCanvas& p : d.pages) out.push_back(&p);
  }
  return out;
}

bool RecordingPrinters::installedName(std::string_view name) const {
  return std::any_of(installed.begin(), installed.end(),
                     [&](const PrinterInfo& p) { return p.name == name; });
}

Result<std::vector<PrinterInfo>> RecordingPrinters::enumerate() {
  events.push_back("enumerate");
  if (enumerationFails) return Status::IoError("printers cannot be listed");
  return installed;
}

std::unique_ptr<PrinterContext> RecordingPrinters::contextFor(std::string printer, int copies,
                                                              Paper paper) {
  return std::make_unique<Context>(*this, std::move(printer), copies, paper);
}

std::unique_ptr<PrinterContext> RecordingPrinters::printDialog(PrintDialogMode mode, Paper paper) {
  if (mode == PrintDialogMode::kSilent) {
    events.push_back("silent");
    ++silentDialogs;
    if (defaultPrinter.empty()) return nullptr;
    return contextFor(defaultPrinter, 1, paper);
  }
  events.push_back("dialog");
  ++shownDialogs;
  // With no queued answer this stays as built: not cancelled, default printer, one copy.
  DialogAnswer answer;
  if (!dialogAnswers.empty()) {
    answer = dialogAnswers.front();
    dialogAnswers.pop_front();
  }
  if (answer.cancel) return nullptr;
  std::string printer = answer.printer.empty() ? defaultPrinter : answer.printer;
  if (printer.empty()) return nullptr;
  // A scripted count of 0 or less becomes 1. The printer name is not checked against the installed
  // ones.
  return contextFor(std::move(printer), std::max(1, answer.copies), paper);
}

std::unique_ptr<PrinterContext> RecordingPrinters::open(std::string_view name) {
  events.push_back("open " + std::string(name));
  if (name.empty() || !installedName(name)) return nullptr;
  // Counts successful opens only, while the event above also records refused ones.
  ++opened;
  return contextFor(std::string(name), 1);
}

Status RecordingPrinters::rawJob(std::string_view printer, std::string_view document,
                                 ByteSpan bytes) {
  // Logged first, so a job for an unknown printer shows up in events but not in rawJobs.
  events.push_back("raw " + std::string(printer));
  if (printer.empty() || !installedName(printer)) {
    return Status::NotFound("no printer named " + std::string(printer));
  }
  rawJobs.push_back(
      {std::string(printer), std::string(document), Bytes(bytes.begin(), bytes.end())});
  return Status::Ok();
}

}  // namespace orvo
