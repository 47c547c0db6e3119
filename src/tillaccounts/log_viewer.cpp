// The log viewer and its paging.
#include "tillaccounts/log_viewer.h"

#include "platform/base/cp1252.h"
#include "platform/system/work_files.h"
#include "platform/ui/ui_services.h"
#include "tillaccounts/activity_log.h"

namespace orvo {

// Shows a log file page by page in a read-only dialog. The two Show functions check the file and
// run LogViewerProc on it, which reads one page at a time at `position_`, converts it to UTF-8 and
// enables the buttons to suit. `position_` and `pageLength_` together tell where the shown page
// began, and `show` must run before Previous can use them.
const DialogTemplate& LogViewerTemplate() {
  using K = ControlKind;
  static const DialogTemplate t{
      "logedit",
      "Orvo log",
      360,
      250,
      {
          {K::kGroupBox, logedit::kDetail, " Detail:", 6, 4, 348, 220},
          {K::kMultiEdit, logedit::kText, "", 12, 16, 336, 202, kStyleReadOnly | kStyleVScroll},
          {K::kDefaultButton, 1, "OK", 6, 230, 60, 14},
          {K::kPushButton, logedit::kNext, "Next", 230, 230, 60, 14},
          {K::kPushButton, logedit::kPrevious, "Previous", 294, 230, 60, 14},
      },
  };
  return t;
}

std::string ReadLogPage(const std::filesystem::path& file, std::uint64_t offset) {
  auto in = InputFile::Open(file);
  // A file that cannot be opened reads as an empty page.
  if (!in.ok()) return {};
  in->seek(offset);
  return in->read(kLogPageBytes);
}

std::string LogPageText(std::string_view page) {
  std::string out;
  out.reserve(page.size() + page.size() / 8);
  std::size_t from = 0;
  for (std::size_t i = 0; i < page.size(); ++i) {
    const unsigned char b = static_cast<unsigned char>(page[i]);
    // Tab, CR, LF and everything from 0x20 up stay in the current run; another control byte ends
    // the run and is replaced by a visible mark.
    if (b >= 0x20 || b == '\t' || b == '\r' || b == '\n') continue;
    out += Cp1252ToUtf8(page.substr(from, i - from));
    out += "\xEF\xBF\xBD";  // U+FFFD
    from = i + 1;
  }
  out += Cp1252ToUtf8(page.substr(from));
  return out;
}

void LogViewerProc::show(Dialog& d) {
  const std::string page = ReadLogPage(file_, position_);
  pageLength_ = page.size();
  // A full page moves the position to the next one; a short page, the last, leaves it at its own
  // start.
  if (pageLength_ == kLogPageBytes) position_ += kLogPageBytes;
  d.setText(logedit::kText, LogPageText(page));
  d.enable(logedit::kNext, pageLength_ == kLogPageBytes);
}

void LogViewerProc::opened(Dialog& d) {
  position_ = 0;
  show(d);
  d.enable(logedit::kPrevious, false);
  d.focus(1);
}

void LogViewerProc::command(Dialog& d, int id) {
  switch (id) {
    case 1:
    case 2:
      d.end(id);
      break;
    case logedit::kNext:
      show(d);
      d.enable(logedit::kPrevious, true);
      break;
    case logedit::kPrevious: {
      // After a full page the position is already past it.
      const std::uint64_t back = pageLength_ == kLogPageBytes ? 2 * kLogPageBytes : kLogPageBytes;
      // With page size P, a full third page leaves 3P; going back 2P gives P, the start of the
      // second page. A short third page leaves 2P and goes back only P.
      position_ = position_ > back ? position_ - back : 0;
      show(d);
      d.enable(logedit::kNext, true);
      // `show` has moved on by now, so a position of one page means the first page is displayed.
      d.enable(logedit::kPrevious, position_ > kLogPageBytes);
      break;
    }
    default:
      break;
  }
}

void ShowLogViewer(const UiServices& sys) {
  const std::filesystem::path file = sys.file(kLogFile);
  // Created empty when missing, as the next writer would.
  if (!AppendFile::Open(file).ok() || !InputFile::Open(file).ok()) {
    sys.ui->messageBox(Owner::kMainWindow, "Data file: bun4.dat.", "Problem");
  }
  LogViewerProc proc(file);
  sys.ui->runModal(LogViewerTemplate(), proc);
}

void ShowPreviousLogViewer(const UiServices& sys) {
  const std::filesystem::path file = sys.file(kOldLogFile);
  // Unlike the current log, this file is not created when missing.
  if (!InputFile::Open(file).ok()) {
    sys.ui->messageBox(Owner::kMainWindow, "Previous log file does not yet exist.", "Problem");
    return;
  }
  LogViewerProc proc(file);
  sys.ui->runModal(LogViewerTemplate(), proc);
}

}  // namespace orvo
