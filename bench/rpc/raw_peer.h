// The floor any RPC call on loopback stands on: a ping-pong of fixed byte counts over TCP
// with plain socket calls only (no code of the project), shared by the plain and TLS benches.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <thread>
#include <vector>

namespace orvo {

inline bool WriteAll(int fd, const std::uint8_t* p, std::size_t n) {
  while (n > 0) {
    const ssize_t k = ::write(fd, p, n);
    if (k <= 0) return false;
    p += k;
    n -= static_cast<std::size_t>(k);
  }
  return true;
}
inline bool ReadAll(int fd, std::uint8_t* p, std::size_t n) {
  while (n > 0) {
    const ssize_t k = ::read(fd, p, n);
    if (k <= 0) return false;
    p += k;
    n -= static_cast<std::size_t>(k);
  }
  return true;
}
inline void NoDelay(int fd) {
  const int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

// Reads `in` bytes, answers `out` bytes, until the client goes.
class RawPeer {
 public:
  RawPeer(std::size_t in, std::size_t out) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::listen(listener_, 1) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
      std::abort();
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this, in, out] {
      const int fd = ::accept(listener_, nullptr, nullptr);
      if (fd < 0) return;
      NoDelay(fd);
      std::vector<std::uint8_t> buf(in), reply(out, 0x5A);
      while (ReadAll(fd, buf.data(), in) && WriteAll(fd, reply.data(), out)) {
      }
      ::close(fd);
    });
  }
  ~RawPeer() {
    thread_.join();
    ::close(listener_);
  }
  std::uint16_t port() const { return port_; }

 private:
  int listener_ = -1;
  std::uint16_t port_ = 0;
  std::thread thread_;
};

// One raw exchange of `in` bytes out and `out` bytes back over a connected socket.
struct RawLink {
  RawLink(std::size_t in, std::size_t out) : peer(in, out), request(in, 0x33), reply(out) {
    fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(peer.port());
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) std::abort();
    NoDelay(fd);
  }
  ~RawLink() { ::close(fd); }  // the peer's read fails and its thread ends
  bool exchange() {
    return WriteAll(fd, request.data(), request.size()) && ReadAll(fd, reply.data(), reply.size());
  }
  RawPeer peer;
  int fd = -1;
  std::vector<std::uint8_t> request, reply;
};

}  // namespace orvo
