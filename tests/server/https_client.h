// A small HTTPS client of the back office for the tests: connections from a chosen loopback
// address, whole requests and answers, and the sign-in as a browser does it.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace orvo::testing {

inline int ConnectFrom(const std::string& source, int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  ::inet_pton(AF_INET, source.c_str(), &a.sin_addr);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<std::uint16_t>(port));
  ::inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
    ::close(fd);
    return -1;
  }
  timeval wait{20, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
  return fd;
}

// A TLS connection to the back office from `source` (the server's certificate unchecked:
// these are strangers).
class Https {
 public:
  Https(const std::string& source, int port) : fd_(ConnectFrom(source, port)) {
    ctx_ = SSL_CTX_new(TLS_client_method());
    ssl_ = SSL_new(ctx_);
    SSL_set_fd(ssl_, fd_);
    ok_ = fd_ >= 0 && SSL_connect(ssl_) == 1;
  }
  ~Https() {
    SSL_free(ssl_);
    SSL_CTX_free(ctx_);
    if (fd_ >= 0) ::close(fd_);
  }
  bool ok() const { return ok_; }
  bool send(std::string_view bytes) {
    return SSL_write(ssl_, bytes.data(), static_cast<int>(bytes.size())) ==
           static_cast<int>(bytes.size());
  }
  // Everything until the server closes (or the 20 s receive limit).
  std::string readAll() {
    std::string out;
    char buf[4096];
    for (int n; (n = SSL_read(ssl_, buf, sizeof buf)) > 0;) out.append(buf, n);
    ERR_clear_error();
    return out;
  }

 private:
  int fd_;
  SSL_CTX* ctx_ = nullptr;
  SSL* ssl_ = nullptr;
  bool ok_ = false;
};

// One request on a connection of its own; the whole answer.
inline std::string Request(int port, const std::string& source, const std::string& request) {
  Https h(source, port);
  if (!h.ok() || !h.send(request)) return {};
  return h.readAll();
}

inline std::string HeaderValue(const std::string& answer, const std::string& cookie) {
  const auto at = answer.find("Set-Cookie: " + cookie + "=");
  if (at == std::string::npos) return {};
  const auto start = at + 12;
  return answer.substr(start, answer.find(';', start) - start);
}

// Signs in as a browser would (the form's token and cookie first); the session cookie, or "".
inline std::string SignIn(int port, const std::string& source, const std::string& user,
                          const std::string& password) {
  const std::string form =
      Request(port, source, "GET /signin HTTP/1.1\r\nHost: shop\r\nConnection: close\r\n\r\n");
  const std::string signinCookie = HeaderValue(form, "orvo_signin");
  const std::string field = "name=\"csrf\" value=\"";
  const auto at = form.find(field);
  if (signinCookie.empty() || at == std::string::npos) return {};
  const std::string csrf = form.substr(at + field.size(), 64);
  const std::string body = "csrf=" + csrf + "&user=" + user + "&password=" + password;
  const std::string answer = Request(
      port, source,
      "POST /signin HTTP/1.1\r\nHost: shop\r\nConnection: close\r\nCookie: " + signinCookie +
          "\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
          std::to_string(body.size()) + "\r\n\r\n" + body);
  return HeaderValue(answer, "orvo_session");
}

}  // namespace orvo::testing
