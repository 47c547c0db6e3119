// A TCP proxy between tills and the server that reads the RPC PDUs going through and, for the
// commit calls (operations 9 and 10, and 13, a sale forwarded from offline) its plan picks, loses
// the request, loses the reply, resets the connection halfway through the reply, or has the server
// killed.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace orvo::testing {

class DroppingProxy {
 public:
  enum class Fault {
    kNone,
    kDropRequest,     // the call never reaches the server; the till's connection closes
    kDropReply,       // the server answers; the answer is lost with the connection
    kResetMidReply,   // half the answer reaches the till, then the connection is reset
    kKillAfterReply,  // the server has answered (the commit is durable), then dies by kill -9
    kKillAtOnce,      // the server dies by kill -9 as soon as the call reaches it
  };
  // `plan` is asked once per commit call, counted from 0. `kill` kills the server and starts
  // it again (upstreamPort() then names the new one).
  DroppingProxy(std::function<int()> upstreamPort, std::function<Fault(int)> plan,
                std::function<void()> kill = {})
      : upstreamPort_(std::move(upstreamPort)), plan_(std::move(plan)), kill_(std::move(kill)) {
    listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::listen(listen_, 64) != 0 ||
        ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
      return;
    port_ = ntohs(a.sin_port);
    accepter_ = std::thread([this] { acceptLoop(); });
  }
  ~DroppingProxy() {
    stopping_ = true;
    ::shutdown(listen_, SHUT_RDWR);
    if (accepter_.joinable()) accepter_.join();
    {
      std::lock_guard lock(mu_);
      for (int fd : open_) ::shutdown(fd, SHUT_RDWR);
    }
    for (auto& t : relays_) t.join();
    ::close(listen_);
  }
  int port() const { return port_; }
  std::string address() const { return "127.0.0.1:" + std::to_string(port_); }
  int commitCalls() const { return commits_; }

 private:
  void acceptLoop() {
    while (!stopping_) {
      const int client = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) {
        if (stopping_) return;
        continue;
      }
      std::lock_guard lock(mu_);
      open_.insert(client);
      relays_.emplace_back([this, client] { relay(client); });
    }
  }

  static bool ReadAll(int fd, std::uint8_t* p, std::size_t n) {
    while (n > 0) {
      const ssize_t r = ::recv(fd, p, n, 0);
      if (r <= 0) return false;
      p += r;
      n -= static_cast<std::size_t>(r);
    }
    return true;
  }
  static bool WriteAll(int fd, const std::uint8_t* p, std::size_t n) {
    while (n > 0) {
      const ssize_t r = ::send(fd, p, n, MSG_NOSIGNAL);
      if (r <= 0) return false;
      p += r;
      n -= static_cast<std::size_t>(r);
    }
    return true;
  }
  // One whole PDU by its frag_length.
  static bool ReadPdu(int fd, std::vector<std::uint8_t>& pdu) {
    pdu.resize(16);
    if (!ReadAll(fd, pdu.data(), 16)) return false;
    const std::size_t length = pdu[8] | (pdu[9] << 8);
    if (length < 16) return false;
    pdu.resize(length);
    return ReadAll(fd, pdu.data() + 16, length - 16);
  }
  static int Connect(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    if (port <= 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
      ::close(fd);
      return -1;
    }
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
  }
  static void Reset(int fd) {
    linger l{1, 0};  // close with RST
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
  }

  void relay(int client) {
    int one = 1;
    ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    const int server = Connect(upstreamPort_());
    if (server >= 0) {
      std::lock_guard lock(mu_);
      open_.insert(server);
    }
    std::vector<std::uint8_t> pdu;
    Fault fault = Fault::kNone;
    while (server >= 0 && !stopping_ && ReadPdu(client, pdu)) {
      const std::uint8_t type = pdu[2], flags = pdu[3];
      if (type == 0 && (flags & 1) && pdu.size() >= 24) {  // the first fragment of a call
        const int opnum = pdu[22] | (pdu[23] << 8);
        fault = Fault::kNone;
        if (opnum == 9 || opnum == 10 || opnum == 13) fault = plan_(commits_++);
        if (fault == Fault::kDropRequest) break;
      }
      if (!WriteAll(server, pdu.data(), pdu.size())) break;
      if (type == 11 || type == 14) {  // bind, alter_context: one answer
        if (!ReadPdu(server, pdu) || !WriteAll(client, pdu.data(), pdu.size())) break;
        continue;
      }
      if (type != 0 || !(flags & 2)) continue;  // more fragments of the call follow
      if (fault == Fault::kKillAtOnce) {
        if (kill_) kill_();
        break;
      }
      bool ok = true, last = false;
      while (ok && !last) {
        ok = ReadPdu(server, pdu);
        if (!ok) break;
        last = (pdu[3] & 2) != 0 || pdu[2] == 3;
        if (fault == Fault::kNone) {
          ok = WriteAll(client, pdu.data(), pdu.size());
        } else if (fault == Fault::kResetMidReply) {
          WriteAll(client, pdu.data(), pdu.size() / 2);
          Reset(client);
          ok = false;
        }
      }
      if (!ok) break;
      if (fault == Fault::kKillAfterReply) {
        if (kill_) kill_();
        break;
      }
      if (fault != Fault::kNone) break;  // the reply is lost with the connection
    }
    std::lock_guard lock(mu_);
    for (int fd : {client, server}) {
      if (fd < 0) continue;
      open_.erase(fd);
      ::close(fd);
    }
  }

  std::function<int()> upstreamPort_;
  std::function<Fault(int)> plan_;
  std::function<void()> kill_;
  int listen_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<int> commits_{0};
  std::thread accepter_;
  std::mutex mu_;
  std::set<int> open_;
  std::vector<std::thread> relays_;
};

}  // namespace orvo::testing
