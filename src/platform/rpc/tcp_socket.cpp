// POSIX TCP sockets.
#include "platform/rpc/tcp_socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/tls/tls_channel.h"

namespace orvo::rpc {
namespace {

// Turns off Nagle's algorithm, so a small PDU leaves at once instead of waiting for the
// acknowledgement of earlier data. Both connected and accepted sockets get this.
void SetNoDelay(int fd) {
  int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

// Reads errno when called, so it must come before any other call that may change it, such as the
// ::close() of a failed descriptor.
std::string Errno(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

// Waits until `fd` is ready for `events`; timeout 0 waits for ever. Returns false on timeout.
// A signal does not restart the wait: it ends at the deadline set on entry.
bool WaitFor(int fd, short events, std::chrono::milliseconds timeout, bool& failed) {
  using Clock = std::chrono::steady_clock;
  const bool forever = timeout.count() <= 0;
  const Clock::time_point deadline = forever ? Clock::time_point::max() : Clock::now() + timeout;
  pollfd p{fd, events, 0};
  for (;;) {
    int ms = -1;
    if (!forever) {
      // Rounding up matters: 0.4 ms left becomes 1 ms, whereas rounding down would give 0 and
      // report a timeout before the deadline.
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
      if (left.count() <= 0) return false;
      // The cap keeps a very long timeout within the int that poll() takes.
      ms = static_cast<int>(std::min<long long>(left.count(), 1 << 30));
    }
    const int r = ::poll(&p, 1, ms);
    if (r > 0) return true;
    if (r == 0) return false;
    if (errno != EINTR) {
      failed = true;
      return true;
    }
  }
}

// Connects with a time limit by making the descriptor non-blocking for the attempt. On success the
// old flags come back, since the plain reads and writes expect a blocking socket. After a failure
// they are not restored; Connect() closes that descriptor anyway.
Status ConnectOne(int fd, const addrinfo* ai, std::chrono::milliseconds timeout) {
  const int flags = ::fcntl(fd, F_GETFL, 0);
  ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  if (::connect(fd, ai->ai_addr, ai->ai_addrlen) != 0) {
    // EINPROGRESS only means that the handshake is under way; any other error is final for this
    // address.
    if (errno != EINPROGRESS) return Status::IoError(Errno("connect"));
    bool failed = false;
    if (!WaitFor(fd, POLLOUT, timeout, failed)) return Status::IoError("connect: timed out");
    // A socket also becomes writable when its connect has failed, so POLLOUT alone proves nothing.
    // SO_ERROR holds the real outcome, 0 meaning connected.
    int err = 0;
    socklen_t len = sizeof err;
    ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len);
    if (failed || err != 0) return Status::IoError(std::string("connect: ") + std::strerror(err));
  }
  ::fcntl(fd, F_SETFL, flags);
  return Status::Ok();
}

}  // namespace

TcpSocket::TcpSocket(int fd) : fd_(fd) {}
TcpSocket::~TcpSocket() { close(); }
// The source is left with descriptor -1 and an empty buffer range, so its destructor closes
// nothing. Bytes already received but not yet consumed move along with the descriptor, or the
// stream would lose them.
TcpSocket::TcpSocket(TcpSocket&& o) noexcept
    : fd_(std::exchange(o.fd_, -1)),
      tls_(std::move(o.tls_)),
      buffer_(std::move(o.buffer_)),
      bufferPos_(std::exchange(o.bufferPos_, 0)),
      bufferEnd_(std::exchange(o.bufferEnd_, 0)) {}
TcpSocket& TcpSocket::operator=(TcpSocket&& o) noexcept {
  if (this != &o) {
    // The current connection is closed before its descriptor is overwritten, which would otherwise
    // leak. The self-assignment test above keeps this from closing the very socket being moved.
    close();
    fd_ = std::exchange(o.fd_, -1);
    tls_ = std::move(o.tls_);
    buffer_ = std::move(o.buffer_);
    bufferPos_ = std::exchange(o.bufferPos_, 0);
    bufferEnd_ = std::exchange(o.bufferEnd_, 0);
  }
  return *this;
}

// Tries the resolved addresses in order and returns the first that connects, or else the last
// failure. The timeout applies to each address separately and does not cover name resolution: with
// 5 s and two silent addresses, the attempts can take 10 s.
Result<TcpSocket> TcpSocket::Connect(const std::string& host, std::uint16_t port,
                                     std::chrono::milliseconds timeout) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* list = nullptr;
  const std::string service = std::to_string(port);
  const int rc = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &list);
  if (rc != 0) return Status::IoError(std::string("resolve ") + host + ": " + ::gai_strerror(rc));
  Status last = Status::IoError("no address for " + host);
  for (addrinfo* ai = list; ai; ai = ai->ai_next) {
    const int fd = ::socket(ai->ai_family, ai->ai_socktype | SOCK_CLOEXEC, ai->ai_protocol);
    if (fd < 0) {
      last = Status::IoError(Errno("socket"));
      continue;
    }
    // Owns the descriptor from here on, so a failed attempt closes it when the loop moves to the
    // next address.
    TcpSocket s(fd);
    last = ConnectOne(fd, ai, timeout);
    if (last.ok()) {
      SetNoDelay(fd);
      ::freeaddrinfo(list);
      return s;
    }
  }
  ::freeaddrinfo(list);
  return last;
}

// Must run before anything is read through fill(): the handshake works on the descriptor and would
// not see bytes already held in buffer_. peekFirstByte() is fine beforehand, because it consumes
// nothing.
Status TcpSocket::startTls(std::shared_ptr<const tls::TlsContext> context,
                           std::chrono::steady_clock::time_point deadline) {
  if (fd_ < 0) return Status::IoError("closed");
  auto channel = std::make_unique<tls::TlsChannel>(std::move(context), fd_);
  if (Status s = channel->handshake(deadline); !s.ok()) return s;
  // The channel is kept only after a completed handshake. Until then tls_ stays null, so close()
  // sends no close notification for a session that never came up.
  tls_ = std::move(channel);
  return Status::Ok();
}

const tls::PeerCertificate* TcpSocket::peerCertificate() const {
  return tls_ ? &tls_->peer() : nullptr;
}

// Lets the server choose between TLS and plain while leaving the byte in the kernel's queue for
// whichever reads next. RpcServer::setUp() compares the message "timeout" literally, so the text
// here must not change alone.
Result<std::uint8_t> TcpSocket::peekFirstByte(std::chrono::steady_clock::time_point deadline) {
  for (;;) {
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return Status::IoError("timeout");
    bool failed = false;
    if (!WaitFor(fd_, POLLIN, left, failed)) return Status::IoError("timeout");
    std::uint8_t b = 0;
    // MSG_DONTWAIT guards against a wake-up with nothing to read: a blocking recv() could then
    // outlast the deadline. EAGAIN instead goes round the loop, which works out the remaining time
    // afresh.
    const ssize_t r = ::recv(fd_, &b, 1, MSG_PEEK | MSG_DONTWAIT);
    if (r == 1) return b;
    if (r == 0) return Status::IoError("closed");
    if (errno == EINTR || errno == EAGAIN) continue;
    return Status::IoError(Errno("recv"));
  }
}

void TcpSocket::setKeepAlive() {
  // An idle connection is first probed after 60 s, then 5 probes go unanswered at 10 s intervals:
  // 60 + 5 × 10 = 110 s.
  int on = 1, idle = 60, interval = 10, count = 5;  // a dead peer is dropped after ~2 minutes
  ::setsockopt(fd_, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
  ::setsockopt(fd_, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
  ::setsockopt(fd_, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
  ::setsockopt(fd_, IPPROTO_TCP, TCP_KEEPCNT, &count, sizeof count);
}

namespace {
// Splits milliseconds into seconds and microseconds: 1500 ms becomes tv_sec 1 and tv_usec 500000.
// Zero turns the socket's timeout off.
void SetTimeout(int fd, int option, std::chrono::milliseconds timeout) {
  timeval tv{};
  tv.tv_sec = static_cast<time_t>(timeout.count() / 1000);
  tv.tv_usec = static_cast<suseconds_t>((timeout.count() % 1000) * 1000);
  ::setsockopt(fd, SOL_SOCKET, option, &tv, sizeof tv);
}
}  // namespace

void TcpSocket::setSendTimeout(std::chrono::milliseconds timeout) {
  SetTimeout(fd_, SO_SNDTIMEO, timeout);
}

void TcpSocket::setReceiveTimeout(std::chrono::milliseconds timeout) {
  SetTimeout(fd_, SO_RCVTIMEO, timeout);
}

Status TcpSocket::writeAll(ByteSpan data) {
  if (tls_) {
    const ByteSpan one[] = {data};
    return tls_->write(one);
  }
  std::size_t done = 0;
  while (done < data.size()) {
    // send() may take only part of the data, hence the loop. MSG_NOSIGNAL turns a write to a
    // closed connection into an EPIPE error rather than a SIGPIPE that would end the process.
    const ssize_t n = ::send(fd_, data.data() + done, data.size() - done, MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Status::IoError(Errno("send"));
    }
    done += static_cast<std::size_t>(n);
  }
  return Status::Ok();
}

// Sends the parts in order with as few system calls as it can, without joining them into one
// buffer. `part` and `offset` together mark how far the kernel has taken the data.
Status TcpSocket::writeAll(std::span<const ByteSpan> parts) {
  if (tls_) return tls_->write(parts);
  // Linux accepts at most 1024 pieces per sendmsg(), so longer lists take several rounds.
  constexpr std::size_t kMaxIov = 1024;
  std::size_t part = 0, offset = 0;  // the first byte not yet written
  while (part < parts.size()) {
    iovec iov[kMaxIov];
    std::size_t n = 0;
    for (std::size_t i = part; i < parts.size() && n < kMaxIov; ++i) {
      // Only the first unfinished part can have been sent in part; later ones start at their
      // beginning.
      const std::size_t skip = i == part ? offset : 0;
      if (parts[i].size() == skip) continue;
      iov[n].iov_base = const_cast<std::uint8_t*>(parts[i].data() + skip);
      iov[n].iov_len = parts[i].size() - skip;
      ++n;
    }
    // Nothing but empty parts remained.
    if (n == 0) break;
    msghdr msg{};
    msg.msg_iov = iov;
    msg.msg_iovlen = n;
    ssize_t sent = ::sendmsg(fd_, &msg, MSG_NOSIGNAL);
    if (sent < 0) {
      if (errno == EINTR) continue;
      return Status::IoError(Errno("send"));
    }
    // With parts of 100 and 50 bytes and 120 sent, the first part uses up 100, and the other 20
    // become the offset into the second. The next round then sends its last 30 bytes. Empty parts
    // on the way are stepped over, as 0 is not less than 0.
    while (part < parts.size()) {  // step over what went out
      const std::size_t left = parts[part].size() - offset;
      if (static_cast<std::size_t>(sent) < left) {
        offset += static_cast<std::size_t>(sent);
        break;
      }
      sent -= static_cast<ssize_t>(left);
      ++part;
      offset = 0;
    }
  }
  return Status::Ok();
}

// Replaces the buffer's contents with whatever one read delivers. Call it only when the buffer is
// used up, because unread bytes would be overwritten.
Status TcpSocket::fill(std::chrono::milliseconds timeout) {
  constexpr std::size_t kBufferSize = 64 * 1024;
  // Allocated at the first read, and again if the buffer was moved away.
  if (buffer_.size() != kBufferSize) buffer_.resize(kBufferSize);
  if (tls_) {
    auto got = tls_->read(buffer_.data(), buffer_.size(), timeout);
    if (!got.ok()) return got.status();
    bufferPos_ = 0;
    bufferEnd_ = *got;
    return Status::Ok();
  }
  for (;;) {
    // With a timeout of 0 the poll is skipped, and recv() blocks for as long as
    // setReceiveTimeout() allows.
    if (timeout.count() > 0) {
      bool failed = false;
      if (!WaitFor(fd_, POLLIN, timeout, failed)) return Status::IoError("timeout");
    }
    const ssize_t r = ::recv(fd_, buffer_.data(), buffer_.size(), 0);
    if (r == 0) return Status::IoError("closed");
    if (r < 0) {
      if (errno == EINTR) continue;
      // A blocking read that ran into the socket's receive timeout.
      if (errno == EAGAIN || errno == EWOULDBLOCK) return Status::IoError("timeout");
      return Status::IoError(Errno("recv"));
    }
    bufferPos_ = 0;
    bufferEnd_ = static_cast<std::size_t>(r);
    return Status::Ok();
  }
}

// Serves from the buffer first and refills when it runs dry. The timeout starts anew at each fill,
// so a peer that sends slowly can stretch the whole read well beyond it; readExactBy() bounds the
// total. On failure, part of `dst` may already be written and those bytes are gone from the
// stream.
Status TcpSocket::readExact(std::uint8_t* dst, std::size_t n, std::chrono::milliseconds timeout) {
  std::size_t done = 0;
  while (done < n) {
    if (bufferPos_ < bufferEnd_) {
      const std::size_t k = std::min(n - done, bufferEnd_ - bufferPos_);
      std::memcpy(dst + done, buffer_.data() + bufferPos_, k);
      bufferPos_ += k;
      done += k;
      continue;
    }
    if (Status s = fill(timeout); !s.ok()) return s;
  }
  return Status::Ok();
}

// Like readExact(), but each fill gets only the time left until one fixed deadline. Bytes already
// buffered are delivered even after it has passed.
Status TcpSocket::readExactBy(std::uint8_t* dst, std::size_t n,
                              std::chrono::steady_clock::time_point deadline) {
  std::size_t done = 0;
  while (done < n) {
    if (bufferPos_ < bufferEnd_) {
      const std::size_t k = std::min(n - done, bufferEnd_ - bufferPos_);
      std::memcpy(dst + done, buffer_.data() + bufferPos_, k);
      bufferPos_ += k;
      done += k;
      continue;
    }
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // Zero must not reach fill(), where it means no limit.
    if (left.count() <= 0) return Status::IoError("timeout");
    if (Status s = fill(left); !s.ok()) return s;
  }
  return Status::Ok();
}

// Tells whether an idle connection is unfit for a new exchange: leftover bytes, unexpected data,
// an end of stream or an error all count. The buffer and the TLS channel are asked first, since
// bytes they already hold do not show up in poll().
bool TcpSocket::stale() const {
  if (bufferPos_ < bufferEnd_ || (tls_ && tls_->pending())) return true;
  pollfd p{fd_, POLLIN, 0};
  return ::poll(&p, 1, 0) != 0;
}

// Ends traffic both ways but keeps the descriptor open. Another thread can thus wake one blocked
// in a read, as RpcServer::stop() does, without the number being reused under that thread.
void TcpSocket::shutdown() {
  if (fd_ >= 0) ::shutdown(fd_, SHUT_RDWR);
}

void TcpSocket::close() {
  // The TLS channel works on fd_, so it says goodbye and is destroyed before the descriptor is
  // closed.
  if (tls_) tls_->closeNotify();
  tls_.reset();
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  bufferPos_ = bufferEnd_ = 0;
}

std::string TcpSocket::peerName() const {
  sockaddr_storage ss{};
  socklen_t len = sizeof ss;
  if (::getpeername(fd_, reinterpret_cast<sockaddr*>(&ss), &len) != 0) return {};
  char host[NI_MAXHOST] = {}, serv[NI_MAXSERV] = {};
  if (::getnameinfo(reinterpret_cast<sockaddr*>(&ss), len, host, sizeof host, serv, sizeof serv,
                    NI_NUMERICHOST | NI_NUMERICSERV) != 0)
    return {};
  return std::string(host) + ":" + serv;
}

std::optional<IpAddress> TcpSocket::peerAddress() const {
  sockaddr_storage ss{};
  socklen_t len = sizeof ss;
  if (::getpeername(fd_, reinterpret_cast<sockaddr*>(&ss), &len) != 0) return std::nullopt;
  return IpAddress::FromSockaddr(reinterpret_cast<sockaddr*>(&ss));
}

// Returns 0 when the address cannot be read.
std::uint16_t TcpSocket::localPort() const {
  sockaddr_storage ss{};
  socklen_t len = sizeof ss;
  if (::getsockname(fd_, reinterpret_cast<sockaddr*>(&ss), &len) != 0) return 0;
  return ntohs(ss.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&ss)->sin6_port
                                        : reinterpret_cast<sockaddr_in*>(&ss)->sin_port);
}

TcpListener::~TcpListener() { close(); }
TcpListener::TcpListener(TcpListener&& o) noexcept
    : fd_(std::exchange(o.fd_, -1)),
      wakeRead_(std::exchange(o.wakeRead_, -1)),
      wakeWrite_(std::exchange(o.wakeWrite_, -1)),
      port_(o.port_) {}
TcpListener& TcpListener::operator=(TcpListener&& o) noexcept {
  if (this != &o) {
    close();
    fd_ = std::exchange(o.fd_, -1);
    wakeRead_ = std::exchange(o.wakeRead_, -1);
    wakeWrite_ = std::exchange(o.wakeWrite_, -1);
    port_ = o.port_;
  }
  return *this;
}

// Binds the first resolved address that works and ignores the rest. An empty host passes a null
// name, which with AI_PASSIVE means the wildcard address.
Result<TcpListener> TcpListener::Listen(const std::string& host, std::uint16_t port, int backlog) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE;
  addrinfo* list = nullptr;
  const std::string service = std::to_string(port);
  const int rc =
      ::getaddrinfo(host.empty() ? nullptr : host.c_str(), service.c_str(), &hints, &list);
  if (rc != 0) return Status::IoError(std::string("resolve ") + host + ": " + ::gai_strerror(rc));
  TcpListener l;
  Status last = Status::IoError("no address to listen on");
  for (addrinfo* ai = list; ai && l.fd_ < 0; ai = ai->ai_next) {
    const int fd = ::socket(ai->ai_family, ai->ai_socktype | SOCK_CLOEXEC, ai->ai_protocol);
    if (fd < 0) continue;
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (::bind(fd, ai->ai_addr, ai->ai_addrlen) != 0 || ::listen(fd, backlog) != 0) {
      // The message is built before ::close(), which could change errno.
      last = Status::IoError(Errno("listen"));
      ::close(fd);
      continue;
    }
    l.fd_ = fd;
  }
  ::freeaddrinfo(list);
  if (l.fd_ < 0) return last;
  // Asks the kernel for the port, since a request for port 0 lets it pick one.
  sockaddr_storage ss{};
  socklen_t len = sizeof ss;
  ::getsockname(l.fd_, reinterpret_cast<sockaddr*>(&ss), &len);
  l.port_ = ntohs(ss.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&ss)->sin6_port
                                           : reinterpret_cast<sockaddr_in*>(&ss)->sin_port);
  // wake() writes to this pipe to interrupt the endless poll in accept(). If creating it fails,
  // the destructor of `l` closes the listening socket.
  int pipeFds[2];
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) return Status::IoError(Errno("pipe"));
  l.wakeRead_ = pipeFds[0];
  l.wakeWrite_ = pipeFds[1];
  return l;
}

Result<TcpSocket> TcpListener::accept() {
  for (;;) {
    pollfd p[2] = {{fd_, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
    if (::poll(p, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return Status::IoError(Errno("poll"));
    }
    // Checked before the listening socket, so a stop wins over waiting connections. The byte is
    // never read, so every later accept() also returns an empty socket at once.
    if (p[1].revents) return TcpSocket();
    const int fd = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      // A connection that vanished while queued is no failure of the listener, so the wait simply
      // resumes.
      if (errno == EINTR || errno == ECONNABORTED || errno == EAGAIN) continue;
      return Status::IoError(Errno("accept"));
    }
    SetNoDelay(fd);
    return TcpSocket(fd);
  }
}

void TcpListener::wake() {
  if (wakeWrite_ >= 0) {
    const char c = 1;
    [[maybe_unused]] ssize_t n = ::write(wakeWrite_, &c, 1);
  }
}

void TcpListener::close() {
  // Setting each descriptor to -1 makes a second close() harmless, such as the destructor's after
  // an explicit one.
  for (int* fd : {&fd_, &wakeRead_, &wakeWrite_}) {
    if (*fd >= 0) ::close(*fd);
    *fd = -1;
  }
}

}  // namespace orvo::rpc
