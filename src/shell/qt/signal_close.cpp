// Self-pipe for SIGTERM and SIGINT.
#include "shell/qt/signal_close.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>

namespace orvo {
namespace {

// Turns a termination signal into an ordinary call on the GUI thread. The constructor makes the
// socket pair before it installs the handlers, and leaves the signals as they were if that fails;
// the destructor restores the default handling before it closes the pair. The descriptors are
// global because a signal handler is given no object, so only one SignalCloser may exist at a
// time.
int gSignalFds[2] = {-1, -1};

extern "C" void onTerminate(int) {
  // The interrupted code may be about to read errno, which write can change.
  const int saved = errno;
  const char byte = 1;
  [[maybe_unused]] ssize_t n = ::write(gSignalFds[0], &byte, 1);
  errno = saved;
}

}  // namespace

SignalCloser::SignalCloser(std::function<void()> close) : close_(std::move(close)) {
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, gSignalFds) != 0) return;
  notifier_ = new QSocketNotifier(gSignalFds[1], QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, [this] {
    char buf[16];
    // Reading until the non-blocking socket is empty merges signals that arrive close together
    // into one close_ call.
    while (::read(gSignalFds[1], buf, sizeof buf) > 0) {
    }
    if (close_) close_();
  });
  struct sigaction sa {};
  sa.sa_handler = onTerminate;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGINT, &sa, nullptr);
}

SignalCloser::~SignalCloser() {
  if (notifier_ == nullptr) return;
  struct sigaction sa {};
  sa.sa_handler = SIG_DFL;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGINT, &sa, nullptr);
  delete notifier_;
  notifier_ = nullptr;
  ::close(gSignalFds[0]);
  ::close(gSignalFds[1]);
  gSignalFds[0] = gSignalFds[1] = -1;
}

}  // namespace orvo
