// Log pages and the cancellable log print job.
#include "printing/log_printout.h"

#include <memory>
#include <optional>

#include "platform/base/cp1252.h"
#include "platform/base/number_text.h"
#include "platform/gdi/canvas.h"
#include "platform/print/printers.h"
#include "platform/system/work_files.h"
#include "platform/ui/ui.h"
#include "serverlink/record_text.h"
#include "serverlink/terminal.h"
#include "tillaccounts/activity_log.h"

namespace orvo {
namespace {

// Prints the activity log page by page and lets the operator stop between pages. PrintLog obtains
// the printer, fills one LogPrintout and calls DrawLogPage once for each page. The two share the
// job's page number and resume offset: DrawLogPage raises the number only when another page
// follows, and an unchanged number ends the copy. The cancel box works through a flag that
// PrintLog reads after letting pending events run, so a cancel takes effect once a page has ended.
constexpr const char* kDocumentName = "Orvo";
// The day's date stands after "HH:MM " in the entries that carry it: once the ten bytes of
// the date are read, the entry's time starts sixteen bytes back.
constexpr std::uint64_t kDateAfterTime = 16;
// A date is accepted only from the thirteenth byte read on, so one that ends earlier in the file
// is passed over.
constexpr std::size_t kRequiredBeforeMatch = 12;

std::string Header(const LogPrintout& job) {
  return job.heading +
         CFormat(" Log file: %02d/%02d/%d      Page: %d", job.day, job.month, job.year, job.page);
}

// Where the first entry of the day starts, or nothing when no entry carries it.
std::optional<std::uint64_t> FindDay(InputFile& in, std::string_view day) {
  std::string last;  // the last ten bytes read
  std::size_t read = 0;
  for (int b = in.next(); b >= 0; b = in.next()) {
    ++read;
    last.push_back(static_cast<char>(b));
    if (last.size() > day.size()) last.erase(0, 1);
    if (read > kRequiredBeforeMatch && last == day) {
      const std::uint64_t at = in.position();
      // The position is just past the date: 116 gives 100, where the "HH:MM " begins, and anything
      // up to 16 gives 0 instead of wrapping below zero.
      return at > kDateAfterTime ? at - kDateAfterTime : 0;
    }
  }
  return std::nullopt;
}

class CancelProc final : public DialogProc {
 public:
  explicit CancelProc(Ui& ui) : ui_(ui) {}
  void opened(Dialog& d) override { d.setTitle("Orvo"); }
  // Any command stops the printout after the page being drawn.
  void command(Dialog& d, int) override {
    cancelled = true;
    // PrintLog leaves the main window alone after a cancel, so it has to be enabled here.
    ui_.setMainWindowEnabled(true);
    d.end(2);
  }
  bool cancelled = false;

 private:
  Ui& ui_;
};

}  // namespace

const DialogTemplate& PrintCancelTemplate() {
  using K = ControlKind;
  static const DialogTemplate t{
      "PrintDlgBox",
      "Orvo",
      150,
      62,
      {
          {K::kPicture, -1, "107", 10, 10, 20, 20},
          {K::kStatic, -1, "Cancel printing", 40, 16, 100, 10},
          {K::kDefaultButton, 2, "Cancel", 50, 40, 50, 14},
      },
      8,
      {},
      true,
  };
  return t;
}

LogPrintout LogPrintout::For(const Terminal& t, LogPrintMode mode, std::string_view dayText) {
  LogPrintout job;
  job.mode = mode;
  job.heading = ReadText(t.live.headingLines[0]);
  job.day = t.start.day;
  job.month = t.start.month;
  job.year = t.start.year;
  job.file = t.sys.file(mode == LogPrintMode::kPreviousLog ? kOldLogFile : kLogFile);
  job.ui = t.sys.ui;
  if (mode == LogPrintMode::kFromDay) {
    job.dayText = dayText;
  } else {
    job.dayText = CFormat("%02d/%02d/%d", job.day, job.month, job.year);
  }
  return job;
}

void DrawLogPage(Canvas& c, LogPrintout& job) {
  const TextMetrics m = c.textMetrics();
  const int line = m.height + m.externalLeading;
  const int bottom = c.deviceCaps(DeviceCap::kVertRes);
  c.textOut(0, 0, Cp1252ToUtf8(Header(job)));

  auto in = InputFile::Open(job.file);
  if (!in.ok()) {
    if (job.ui) job.ui->messageBox(Owner::kNone, "Unable to open file.", "Problem");
    return;
  }
  std::uint64_t from = job.resume;
  if (job.page == 1) {
    from = 0;
    if (job.mode == LogPrintMode::kToday || job.mode == LogPrintMode::kFromDay) {
      const std::optional<std::uint64_t> start = FindDay(*in, job.dayText);
      if (!start) {
        if (job.ui) {
          job.ui->messageBox(Owner::kNone, "Please check 'old log file' for prior operations",
                             "Problem, no transactions found for that date");
        }
        return;
      }
      from = *start;
    }
  }
  in->seek(from);

  int row = 2;
  std::string text;
  for (;;) {
    const int b = in->next();
    if (b < 0) {
      // A last line without a carriage return stays unprinted.
      c.textOut(0, (row + 1) * line, "End output.");
      return;
    }
    // A full row is printed when the next byte arrives, and the rest goes on in the next row: a
    // 300-character line prints 253 characters, loses the 254th and prints 46 below. When that
    // byte is the carriage return itself, no empty row follows.
    const bool full = text.size() == kLogLineChars;  // the byte read now is dropped
    if (!full && b != '\r') {
      // Line feeds fall outside this range, so the one of a CR LF pair leaves nothing at the start
      // of the next row.
      if (b >= 31 && b <= 127) text.push_back(static_cast<char>(b));
      continue;
    }
    c.textOut(0, row * line, text);
    text.clear();
    ++row;
    // Two extra units per row make the page end early: with a line height of 50 and 3000 units of
    // page height, row 58 is the first to exceed it (52 * 58 = 3016), so rows 2 to 57 are used.
    if ((line + 2) * row > bottom) {
      job.resume = in->position();
      ++job.page;
      return;
    }
  }
}

void PrintLog(Terminal& t, LogPrintMode mode, std::string_view dayText) {
  Ui& ui = *t.sys.ui;
  std::unique_ptr<PrinterContext> printer = t.sys.printers->printDialog(PrintDialogMode::kShown);
  // Nothing has been disabled or opened yet, so a cancelled print dialog needs no undoing.
  if (!printer) return;

  ui.setMainWindowEnabled(false);
  CancelProc cancel(ui);
  std::unique_ptr<Modeless> box = ui.openModeless(PrintCancelTemplate(), cancel);
  LogPrintout job = LogPrintout::For(t, mode, dayText);
  const int copies = printer->copies() < 1 ? 1 : printer->copies();
  for (int copy = 0; copy < copies && !cancel.cancelled; ++copy) {
    if (!printer->startDocument(kDocumentName)) continue;
    job.page = 1;
    job.resume = 0;
    while (printer->startPage()) {
      const int page = job.page;
      DrawLogPage(printer->canvas(), job);
      const bool ended = printer->endPage();
      ui.processPendingEvents();  // the cancel dialog's turn
      if (!ended || job.page == page || cancel.cancelled) break;
    }
    printer->endDocument();
  }
  if (!cancel.cancelled) {
    ui.setMainWindowEnabled(true);
    box.reset();
  }
  if (!printer->release())
    ui.messageBox(Owner::kMainWindow, "Unable to release printer", "Problem");
}

}  // namespace orvo
