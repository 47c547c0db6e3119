// rename, unlink and fsync as libc does them, watched for the steps of a commit.
#include "power_cut.h"

#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <string_view>

namespace orvo::testing {
namespace {

using Call = DiskCall;

// Passes each rename, unlink and fsync on to libc and reports the successful ones to Completed,
// which compares them with the awaited entry of a step table. Arming sets the table and the cut
// index and puts g_next at 0; each match moves g_next on by one, and a match at the cut index
// kills the process. Other calls are ignored, so the two renames onto pending.dat are told apart
// only by their position.
constexpr DiskCallStep kSteps[kDiskSteps] = {
    {Call::kRename, "/pending.dat"}, {Call::kRename, "/pending.dat"}, {Call::kFsync, "/bun4.dat"},
    {Call::kRename, "/orvc.cfg"},    {Call::kUnlink, "/pending.dat"},
};

std::atomic<int> g_next{-1};  // the step awaited; -1 while not armed
int g_cutAt = -1;
std::span<const DiskCallStep> g_steps = kSteps;

bool EndsWith(std::string_view s, std::string_view end) {
  return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}

void Completed(Call call, std::string_view path) {
  const int next = g_next.load();
  if (next < 0 || next >= static_cast<int>(g_steps.size())) return;
  // The leading slash in the table's names keeps "/t/old-orvc.cfg" from matching "/orvc.cfg"; a
  // bare relative "orvc.cfg" does not match either.
  if (g_steps[next].call != call || !EndsWith(path, g_steps[next].file)) return;
  // SIGKILL cannot be caught, so no destructor, exit handler or stream flush runs.
  if (next == g_cutAt) ::raise(SIGKILL);
  g_next = next + 1;
}

template <typename F>
F Real(const char* name) {
  // RTLD_NEXT skips this program's own definition; finding that one would make the wrapper call
  // itself forever.
  return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

void CutPowerAt(DiskStep step) {
  g_steps = kSteps;
  g_cutAt = static_cast<int>(step);
  // Stored last, so a thread that reads this 0 also sees the table and cut index set above.
  g_next = 0;
}

void CutPowerAt(std::span<const DiskCallStep> steps, std::size_t at) {
  g_steps = steps;
  g_cutAt = static_cast<int>(at);
  g_next = 0;
}

}  // namespace orvo::testing

extern "C" int rename(const char* from, const char* to) {
  static const auto real = orvo::testing::Real<int (*)(const char*, const char*)>("rename");
  const int rc = real(from, to);
  if (rc == 0) orvo::testing::Completed(orvo::testing::Call::kRename, to);
  return rc;
}

extern "C" int unlink(const char* path) {
  static const auto real = orvo::testing::Real<int (*)(const char*)>("unlink");
  const int rc = real(path);
  if (rc == 0) orvo::testing::Completed(orvo::testing::Call::kUnlink, path);
  return rc;
}

extern "C" int fsync(int fd) {
  static const auto real = orvo::testing::Real<int (*)(int)>("fsync");
  const int rc = real(fd);
  if (rc == 0 && orvo::testing::g_next.load() >= 0) {
    char link[64], path[4096];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = ::readlink(link, path, sizeof path);
    // readlink writes no terminating null, so the length must come from n.
    if (n > 0) orvo::testing::Completed(orvo::testing::Call::kFsync, std::string_view(path, n));
  }
  return rc;
}
