// The log viewer "logedit": the current log bun4.dat or the previous one bun2.dat shown in a
// read-only box one page of at most 31 999 bytes at a time, with "Next" and "Previous".
// The file is read again for every page, so entries appended meanwhile appear.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/ui/dialog_template.h"
#include "platform/ui/ui.h"

namespace orvo {

struct UiServices;

namespace logedit {
inline constexpr int kDetail = 1600;  // group box " Detail:"
inline constexpr int kText = 1101;
inline constexpr int kNext = 2400;
inline constexpr int kPrevious = 2401;
}  // namespace logedit

inline constexpr std::uint64_t kLogPageBytes = 31999;

const DialogTemplate& LogViewerTemplate();

// At most one page of `file` from `offset`: the bytes as they are (Windows-1252). A file that
// cannot be read gives an empty page.
std::string ReadLogPage(const std::filesystem::path& file, std::uint64_t offset);

// The page as the box shows it (UTF-8): control bytes other than tab, carriage return and
// line feed become U+FFFD, so a damaged log shows where it is damaged instead of ending there.
std::string LogPageText(std::string_view page);

// The paging of one viewer: the page shown and the position kept. After a full page the
// position is the start of the next one; after a shorter, last page it stays at the start
// of that page.
class LogViewerProc final : public DialogProc {
 public:
  explicit LogViewerProc(std::filesystem::path file) : file_(std::move(file)) {}
  void opened(Dialog& d) override;
  void command(Dialog& d, int id) override;

  std::uint64_t position() const { return position_; }
  std::size_t pageLength() const { return pageLength_; }

 private:
  void show(Dialog& d);  // reads and shows the page at the position
  std::filesystem::path file_;
  std::uint64_t position_ = 0;
  std::size_t pageLength_ = 0;
};

// "Display log file": bun4.dat, created empty when it does not exist. When it cannot be
// opened, "Data file: bun4.dat." / "Problem" and an empty page.
void ShowLogViewer(const UiServices& sys);
// "Display previous log file": bun2.dat; "Previous log file does not yet exist." /
// "Problem" and no viewer when there is none.
void ShowPreviousLogViewer(const UiServices& sys);

}  // namespace orvo
