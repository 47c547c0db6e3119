// A private CUPS scheduler for tests: its own folder, its own socket, and queues whose jobs
// land in files of that folder, so printing can be checked byte for byte. Tests that need
// it skip with a message when cupsd is missing or cannot be started.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace orvo {

class PrivateCupsd {
 public:
  // The one scheduler of this test process, with the queues "Receipts" (the default) and
  // "Kitchen". Started on first use; libcups keeps the server it first talked to, so test
  // binaries call this before anything prints. failure() says why it is not running.
  static PrivateCupsd& Shared();
  const std::string& failure() const { return failure_; }

  // Starts cupsd with `queues` (the first one is the default printer) and points this
  // process's CUPS clients at it (CUPS_SERVER). Returns an empty string on success, else
  // why it could not start.
  std::string start(const std::vector<std::string>& queues);
  ~PrivateCupsd();

  // The documents that reached `queue`, oldest first, waiting up to `timeout` until there
  // are at least `count` of them.
  std::vector<std::string> jobs(const std::string& queue, std::size_t count,
                                std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
  const std::filesystem::path& folder() const { return dir_; }

 private:
  void stop();
  std::string failure_;
  std::filesystem::path dir_;
  pid_t pid_ = -1;
};

}  // namespace orvo
