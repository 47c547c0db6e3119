// A power cut at a chosen point of a commit on disk: this test program defines rename, unlink
// and fsync over libc's, so the till's own file calls (through the real atomic writer and
// work files) are seen as they complete, and the process is killed right after the chosen one.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace orvo::testing {

// The points a commit passes on disk, in order.
enum class DiskStep : int {
  kRecordKept,   // pending.dat holds the record; the call has not gone out
  kAnswerKept,   // pending.dat holds the answer too
  kLogged,       // bun4.dat has the entry, synced
  kFiguresKept,  // orvc.cfg has the next number and the counters
  kSettled,      // pending.dat is gone
};
inline constexpr std::size_t kDiskSteps = 5;

// From now on, follows the steps in order and kills the process (SIGKILL) as `step` completes.
void CutPowerAt(DiskStep step);

// A file call as it completes: the call and the name its path ends with.
enum class DiskCall { kRename, kUnlink, kFsync };
struct DiskCallStep {
  DiskCall call;
  std::string_view file;
};
// The same over a table of steps of one's own: killed as steps[at] completes. The table
// must outlive the cut.
void CutPowerAt(std::span<const DiskCallStep> steps, std::size_t at);

}  // namespace orvo::testing
