// The help file through the desktop's opener, started directly (no shell) and reaped later.
#include "platform/system/help.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/system/work_files.h"

extern char** environ;

namespace orvo {
namespace {

// Openers started earlier; reaped when they have finished so none stays a zombie.
std::vector<pid_t>& Started() {
  static std::vector<pid_t> pids;
  return pids;
}

void ReapFinished() {
  auto& pids = Started();
  std::erase_if(pids, [](pid_t pid) { return ::waitpid(pid, nullptr, WNOHANG) != 0; });
}

}  // namespace

Status OpenHelp(const std::filesystem::path& folder) {
  ReapFinished();
  std::filesystem::path file = std::filesystem::absolute(folder / kHelpFile);
  if (!FileExists(file)) return Status::NotFound(file.string() + " is not present");
  std::string opener = "xdg-open";
  std::string target = file.string();
  char* argv[] = {opener.data(), target.data(), nullptr};
  pid_t pid = 0;
  int err = ::posix_spawnp(&pid, opener.c_str(), nullptr, nullptr, argv, environ);
  if (err != 0) return Status::IoError("cannot start xdg-open: " + std::string(std::strerror(err)));
  Started().push_back(pid);
  return Status::Ok();
}

}  // namespace orvo
