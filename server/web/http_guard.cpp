// Deadlines and bounds of the back office's connections.
#include "web/http_guard.h"

#include <linux/sockios.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/ssl.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

namespace orvo::web {
namespace {

using Clock = std::chrono::steady_clock;

// TLS 1.2 with forward-secret AEAD suites of the server's EC key, or TLS 1.3.
constexpr const char* kTls12Suites =
    "ECDHE-ECDSA-AES128-GCM-SHA256:ECDHE-ECDSA-AES256-GCM-SHA384:ECDHE-ECDSA-CHACHA20-POLY1305";

int GuardIndex() {
  static const int index = SSL_CTX_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
  return index;
}

// Marks an SSL whose connection the guard knows; freed with the SSL, which ends it there.
struct Known {
  HttpGuard* guard;
  int fd;
};
void ForgetKnown(void*, void* ptr, CRYPTO_EX_DATA*, int, long, void*) {
  auto* known = static_cast<Known*>(ptr);
  if (!known) return;
  known->guard->connectionEnds(known->fd);
  delete known;
}
int KnownIndex() {
  static const int index = SSL_get_ex_new_index(0, nullptr, nullptr, nullptr, ForgetKnown);
  return index;
}

void PeerOf(int fd, std::string& peer, std::string& address) {
  sockaddr_storage ss{};
  socklen_t len = sizeof ss;
  char host[NI_MAXHOST] = {}, serv[NI_MAXSERV] = {};
  if (::getpeername(fd, reinterpret_cast<sockaddr*>(&ss), &len) != 0 ||
      ::getnameinfo(reinterpret_cast<sockaddr*>(&ss), len, host, sizeof host, serv, sizeof serv,
                    NI_NUMERICHOST | NI_NUMERICSERV) != 0)
    return;
  address = host;
  peer = address + ":" + serv;
}

long CountRead(BIO* bio, int oper, const char*, std::size_t, int, long, int ret,
               std::size_t* processed) {
  if (oper == (BIO_CB_READ | BIO_CB_RETURN) && ret > 0 && processed) {
    auto* guard = reinterpret_cast<HttpGuard*>(BIO_get_callback_arg(bio));
    int fd = -1;
    BIO_get_fd(bio, &fd);
    if (guard && fd >= 0) guard->received(fd, *processed);
  }
  return ret;
}

void OnTlsEvent(const SSL* ssl, int where, int) {
  if (!(where & SSL_CB_HANDSHAKE_START)) return;
  SSL* s = const_cast<SSL*>(ssl);
  if (SSL_get_ex_data(s, KnownIndex())) return;  // a later handshake message of a known one
  auto* guard = static_cast<HttpGuard*>(SSL_CTX_get_ex_data(SSL_get_SSL_CTX(s), GuardIndex()));
  const int fd = SSL_get_fd(s);
  if (!guard || fd < 0) return;
  std::string peer, address;
  PeerOf(fd, peer, address);
  SSL_set_ex_data(s, KnownIndex(), new Known{guard, fd});
  guard->connectionStarts(fd, peer, address);
  if (BIO* bio = SSL_get_rbio(s)) {
    BIO_set_callback_arg(bio, reinterpret_cast<char*>(guard));
    BIO_set_callback_ex(bio, CountRead);
  }
}

// Ends a stranger's connection: reset when the library closes it, so that a sender blocked on a
// full window learns at once (a plain close would leave it waiting on a half-closed socket).
void Cut(int fd) {
  linger now{1, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &now, sizeof now);
  ::shutdown(fd, SHUT_RDWR);
}

std::string PeerKey(const httplib::Request& req) {
  return req.remote_addr + ":" + std::to_string(req.remote_port);
}

}  // namespace

HttpGuard::HttpGuard(HttpLimits limits, std::function<void(const std::string&)> log)
    : limits_(limits), log_(std::move(log)) {
  watchdog_ = std::thread([this] { watch(); });
}

HttpGuard::~HttpGuard() {
  {
    std::lock_guard lock(mu_);
    stopping_ = true;
  }
  wake_.notify_all();
  watchdog_.join();
}

Result<std::unique_ptr<HttpGuard>> HttpGuard::Install(httplib::SSLServer& server, HttpLimits limits,
                                                      std::function<void(const std::string&)> log) {
  SSL_CTX* ctx = server.ssl_context();
  if (SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION) != 1 ||
      SSL_CTX_set_cipher_list(ctx, kTls12Suites) != 1)
    return Status::IoError("the back office's TLS suites cannot be set");
  SSL_CTX_set_options(
      ctx, SSL_OP_NO_RENEGOTIATION | SSL_OP_NO_COMPRESSION | SSL_OP_CIPHER_SERVER_PREFERENCE);
  std::unique_ptr<HttpGuard> guard(new HttpGuard(limits, std::move(log)));
  SSL_CTX_set_ex_data(ctx, GuardIndex(), guard.get());
  (void)KnownIndex();
  SSL_CTX_set_info_callback(ctx, OnTlsEvent);
  // Accepted sockets take their options from the listener's. SO_REUSEADDR only: the library's
  // default SO_REUSEPORT would let a second server bind the same port and take some of the
  // connections. TCP_NODELAY: every dynamic page waited 40 ms for the delayed ACK.
  server.set_tcp_nodelay(true);
  server.set_socket_options([](socket_t sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
  });
  const std::size_t workers = limits.workers;
  server.new_task_queue = [workers] { return new httplib::ThreadPool(workers); };
  return guard;
}

void HttpGuard::say(const std::string& line) {
  constexpr int kLinesPerSecond = 20;
  if (!log_) return;
  const auto now = Clock::now();
  if (now - logSecond_ >= std::chrono::seconds(1)) {
    if (logHeld_ > 0)
      log_("back office: " + std::to_string(logHeld_) +
           " more line(s) of refused or closed connections were not logged");
    logSecond_ = now;
    logLines_ = logHeld_ = 0;
  }
  if (logLines_++ < kLinesPerSecond)
    log_(line);
  else
    ++logHeld_;
}

void HttpGuard::connectionStarts(int fd, const std::string& peer, const std::string& address) {
  std::lock_guard lock(mu_);
  std::size_t fromAddress = 0;
  for (const auto& [other, e] : connections_)
    if (e.address == address) ++fromAddress;
  connections_[fd] = Entry{peer, address, Clock::now()};
  if (fromAddress >= limits_.perAddress) {
    // Closed at once: the worker is free again after the failed handshake.
    Cut(fd);
    say("back office: refused a connection from " + peer + ": too many from " + address);
  }
}

void HttpGuard::connectionEnds(int fd) {
  std::lock_guard lock(mu_);
  connections_.erase(fd);
}

void HttpGuard::close(int fd, Entry& e, const std::string& why) {
  if (e.closed) return;
  e.closed = true;
  Cut(fd);
  say("back office: closed the connection from " + e.peer + ": " + why);
}

void HttpGuard::received(int fd, std::size_t bytes) {
  std::lock_guard lock(mu_);
  auto it = connections_.find(fd);
  if (it == connections_.end() || it->second.busy) return;
  it->second.unanswered += bytes;
  if (it->second.unanswered > limits_.headBytes)
    close(fd, it->second, "a request head beyond " + std::to_string(limits_.headBytes) + " bytes");
}

void HttpGuard::requestBegins(const httplib::Request& req) {
  const std::string key = PeerKey(req);
  std::lock_guard lock(mu_);
  for (auto& [fd, e] : connections_)
    if (e.peer == key) e.busy = true;
}

void HttpGuard::requestEnds(const httplib::Request& req) {
  const std::string key = PeerKey(req);
  std::lock_guard lock(mu_);
  for (auto& [fd, e] : connections_) {
    if (e.peer != key) continue;
    e.busy = false;
    e.since = Clock::now();
    e.unanswered = 0;
  }
}

void HttpGuard::watch() {
  std::unique_lock lock(mu_);
  while (!stopping_) {
    wake_.wait_for(lock, std::chrono::milliseconds(200));
    const auto now = Clock::now();
    for (auto& [fd, e] : connections_) {
      if (e.busy) continue;
      // An answer still on its way to a slow reader is not idleness.
      int unsent = 0;
      if (::ioctl(fd, SIOCOUTQ, &unsent) == 0 && unsent > 0) {
        e.since = now;
        continue;
      }
      if (now - e.since < limits_.requestDeadline) continue;
      close(fd, e, "no request in time");
    }
  }
}

}  // namespace orvo::web
