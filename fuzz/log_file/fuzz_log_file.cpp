// Whatever bun4.dat holds, the printed log and the viewer read only what is there, page after
// page to the end, and print nothing but text; the petty-cash entry reads as a finite amount
// or none.
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "doubles/recording_canvas.h"
#include "platform/system/work_files.h"
#include "printing/log_printout.h"
#include "tillaccounts/log_viewer.h"
#include "tillaccounts/petty_cash.h"

namespace {

const std::filesystem::path& LogFile() {
  static const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("fuzz-log-" + std::to_string(::getpid()) + ".dat");
  return file;
}

void PrintAll(orvo::LogPrintMode mode, const std::string& day, std::size_t size) {
  orvo::LogPrintout job;
  job.mode = mode;
  job.dayText = day;
  job.heading = "Shop";
  job.file = LogFile();
  std::uint64_t last = 0;
  for (int pages = 0;; ++pages) {
    if (pages > static_cast<int>(size) + 1) __builtin_trap();  // every page goes on
    orvo::RecordingCanvas c;
    c.setDeviceCap(orvo::DeviceCap::kVertRes, 120);  // a few lines a page
    c.setDefaultCellHeight(10);
    const int page = job.page;
    orvo::DrawLogPage(c, job);
    for (const orvo::DrawOp* o : c.texts()) {
      if (o->at.y == 0) continue;  // the header
      if (o->text.size() > orvo::kLogLineChars) __builtin_trap();
      for (unsigned char b : o->text)
        if (b < 31 || b > 127) __builtin_trap();
    }
    if (job.page == page) break;
    if (job.resume > size || (pages > 0 && job.resume <= last)) __builtin_trap();
    last = job.resume;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::filesystem::remove(LogFile());
  if (!orvo::AppendToFile(LogFile(), bytes).ok()) return 0;

  PrintAll(orvo::LogPrintMode::kWholeLog, "18/12/2026", size);
  PrintAll(orvo::LogPrintMode::kFromDay, bytes.substr(0, 10), size);

  for (std::uint64_t at = 0; at <= size; at += orvo::kLogPageBytes) {
    const std::string page = orvo::ReadLogPage(LogFile(), at);
    if (page.size() > orvo::kLogPageBytes || page != bytes.substr(at, page.size()))
      __builtin_trap();
    (void)orvo::LogPageText(page);
  }

  const std::optional<double> amount = orvo::PettyCashAmount(bytes.substr(0, 64));
  if (amount && !std::isfinite(*amount)) __builtin_trap();
  return 0;
}
