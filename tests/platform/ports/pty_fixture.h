// A pseudo-terminal linked into a temporary folder under a port name, read back by the test.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace orvo::testing {

class PtyPort {
 public:
  PtyPort(const std::filesystem::path& folder, const std::string& name) {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    grantpt(master_);
    unlockpt(master_);
    slave_ = ptsname(master_);
    // Keep one slave descriptor open so the line settings stay between port cycles.
    keep_ = ::open(slave_.c_str(), O_RDWR | O_NOCTTY);
    std::filesystem::create_symlink(slave_, folder / name);
  }
  ~PtyPort() {
    if (keep_ >= 0) ::close(keep_);
    ::close(master_);
  }
  // Everything written to the port so far.
  std::vector<unsigned char> read() {
    std::vector<unsigned char> out;
    for (;;) {
      pollfd p{master_, POLLIN, 0};
      if (poll(&p, 1, 50) <= 0) break;
      unsigned char buf[256];
      ssize_t n = ::read(master_, buf, sizeof buf);
      if (n <= 0) break;
      out.insert(out.end(), buf, buf + n);
    }
    return out;
  }
  speed_t speed() const {
    termios t{};
    tcgetattr(keep_, &t);
    return cfgetospeed(&t);
  }
  int slaveFd() const { return keep_; }

 private:
  int master_ = -1;
  int keep_ = -1;
  std::string slave_;
};

}  // namespace orvo::testing
