// The Activity log on paper: the whole current or previous log, or from the first entry of
// a day to the end, on plain pages in the printer's own font with a header row, while the
// modeless "PrintDlgBox" lets the operator cancel between pages.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/ui/dialog_template.h"
#include "tillaccounts/log_print_day.h"

namespace orvo {

class Canvas;
class Ui;
struct Terminal;

inline constexpr std::size_t kLogLineChars = 253;

const DialogTemplate& PrintCancelTemplate();  // "PrintDlgBox"

// One printout of the log, page by page.
struct LogPrintout {
  LogPrintMode mode = LogPrintMode::kWholeLog;
  std::string dayText;               // "DD/MM/YYYY" whose first entry starts modes 2 and 6
  std::string heading;               // heading line 1 (record text)
  int day = 0, month = 0, year = 0;  // the start-up date of the header
  std::filesystem::path file;        // bun4.dat, or bun2.dat in mode 8
  Ui* ui = nullptr;                  // the printout's messages

  int page = 1;              // of this copy
  std::uint64_t resume = 0;  // where the next page goes on

  // For `mode`, from the Terminal's folder, heading and start time; modes other than 6 take
  // the start-up date as their day text.
  static LogPrintout For(const Terminal& t, LogPrintMode mode, std::string_view dayText = {});
};

// Draws the page `job.page` and raises the page number when another page follows.
// Header "%s Log file: %02d/%02d/%d      Page: %d" on row 0, the log's lines from row 2
// (printable ASCII only, 253 characters a row at most), "End output." after the last one.
// A log that cannot be opened ("Unable to open file.") or has no entry of the day ("Please
// check 'old log file' for prior operations") gives the header alone on a last page.
void DrawLogPage(Canvas& c, LogPrintout& job);

// The whole job: the print dialog (cancel: nothing happens), then every copy asked for from
// page 1, with the main window disabled and the cancel dialog open. Returns when it is done
// or cancelled; a cancel finishes the page being drawn, ends the document and prints no
// further copy.
void PrintLog(Terminal& t, LogPrintMode mode, std::string_view dayText = {});

}  // namespace orvo
