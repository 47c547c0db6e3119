// Linux implementation of the ports: open(2) without creating, an exclusive lock and
// TIOCEXCL so a second user is refused, termios for the line, one write(2) per message.
#include "platform/ports/device_ports.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace orvo {
namespace {

struct Speed {
  int baud;
  speed_t code;
};
constexpr std::array<Speed, 17> kSpeeds{{
    {300, B300},
    {600, B600},
    {1200, B1200},
    {1800, B1800},
    {2400, B2400},
    {4800, B4800},
    {9600, B9600},
    {19200, B19200},
    {38400, B38400},
    {57600, B57600},
    {115200, B115200},
    {230400, B230400},
    {460800, B460800},
    {500000, B500000},
    {576000, B576000},
    {921600, B921600},
    {1000000, B1000000},
}};

class DevicePort final : public Port {
 public:
  explicit DevicePort(int fd) : fd_(fd) {}
  ~DevicePort() override {
    // The exclusive flag stays on the tty after close: give the port back as it was.
    if (isatty(fd_)) ::ioctl(fd_, TIOCNXCL);
    ::close(fd_);
  }

  Status setLine(const LineSettings& line) override {
    termios tio{};
    // Every setting other than speed, size, parity and stop bits is zero: raw bytes.
    tio.c_cflag = CREAD | CLOCAL;
    switch (line.dataBits) {
      case 5:
        tio.c_cflag |= CS5;
        break;
      case 6:
        tio.c_cflag |= CS6;
        break;
      case 7:
        tio.c_cflag |= CS7;
        break;
      default:
        tio.c_cflag |= CS8;
        break;  // a 4-bit line does not exist here
    }
    if (line.parity == Parity::kEven) tio.c_cflag |= PARENB;
    if (line.parity == Parity::kOdd) tio.c_cflag |= PARENB | PARODD;
    if (line.stopBits != StopBits::kOne) tio.c_cflag |= CSTOPB;  // 1.5 is 2 on Linux
    const speed_t speed = NearestTermiosSpeed(line.baud);
    cfsetispeed(&tio, speed);
    cfsetospeed(&tio, speed);
    if (tcsetattr(fd_, TCSANOW, &tio) != 0) return Status::IoError(std::strerror(errno));
    return Status::Ok();
  }

  Status write(ByteSpan bytes) override {
    if (bytes.empty()) return Status::Ok();
    ssize_t n;
    do {
      n = ::write(fd_, bytes.data(), bytes.size());
    } while (n < 0 && errno == EINTR);
    if (n != static_cast<ssize_t>(bytes.size()))
      return Status::IoError(n < 0 ? std::strerror(errno) : "short write");
    return Status::Ok();
  }

 private:
  int fd_;
};

}  // namespace

unsigned NearestTermiosSpeed(int baud, int* chosenBaud) {
  const Speed* best = &kSpeeds[6];
  long bestDiff = -1;
  for (const Speed& s : kSpeeds) {
    const long diff = std::labs(static_cast<long>(s.baud) - baud);
    if (bestDiff < 0 || diff < bestDiff) {
      best = &s;
      bestDiff = diff;
    }
  }
  if (chosenBaud) *chosenBaud = best->baud;
  return best->code;
}

std::filesystem::path DevicePorts::devicePath(std::string_view name) const {
  std::string n(name);
  std::error_code ec;
  if (!n.empty() && std::filesystem::exists(std::filesystem::symlink_status(folder_ / n, ec)))
    return folder_ / n;
  if (n.size() == 4 && n.compare(0, 3, "COM") == 0 && n[3] >= '1' && n[3] <= '8')
    return "/dev/ttyS" + std::string(1, static_cast<char>(n[3] - 1));
  if (n == "LPT1") return "/dev/lp0";
  if (n == "LPT2") return "/dev/lp1";
  return {};
}

Result<std::unique_ptr<Port>> DevicePorts::open(std::string_view name) {
  const std::filesystem::path path = devicePath(name);
  if (path.empty()) return Status::NotFound(std::string(name));
  // Never created: a port is an existing device.
  int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return Status::IoError(path.string() + ": " + std::strerror(errno));
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return Status::IoError(path.string() + ": in use");
  }
  if (isatty(fd)) ::ioctl(fd, TIOCEXCL);
  return std::unique_ptr<Port>(std::make_unique<DevicePort>(fd));
}

}  // namespace orvo
