// What a peer sends to the server's TLS side before and after the handshake: the bytes go in
// through a socket pair, the server runs its handshake with a short deadline and, should it
// finish, reads. Nothing may crash, hang past the deadline or leak.
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/rpc/tcp_socket.h"
#include "platform/tls/shop_authority.h"
#include "platform/tls/tls_channel.h"

namespace {

std::shared_ptr<const orvo::tls::TlsContext> ServerContext() {
  static std::shared_ptr<const orvo::tls::TlsContext> context = [] {
    const auto dir = std::filesystem::temp_directory_path() / "orvo-fuzz-tls";
    std::filesystem::create_directories(dir);
    auto ca = orvo::tls::MakeAuthority("Fuzz CA", 30).value();
    auto server = orvo::tls::IssueCertificate(ca, {"", orvo::tls::CertificateUse::kServer}).value();
    std::ofstream(dir / "ca.pem") << ca.certificate;
    std::ofstream(dir / "server.pem") << server.certificate;
    std::ofstream(dir / "server-key.pem") << server.key;
    auto c =
        orvo::tls::TlsContext::Load(orvo::tls::TlsContext::Role::kServer,
                                    {(dir / "server.pem").string(),
                                     (dir / "server-key.pem").string(), (dir / "ca.pem").string()});
    if (!c.ok()) std::abort();
    return *c;
  }();
  return context;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 60000) return 0;  // more than the socket pair holds unread
  int fds[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) return 0;
  int big = 1 << 20;
  ::setsockopt(fds[0], SOL_SOCKET, SO_SNDBUF, &big, sizeof big);
  ::setsockopt(fds[1], SOL_SOCKET, SO_SNDBUF, &big, sizeof big);
  std::size_t sent = 0;
  while (sent < size) {
    const ssize_t n = ::send(fds[0], data + sent, size - sent, MSG_NOSIGNAL);
    if (n <= 0) break;
    sent += static_cast<std::size_t>(n);
  }
  ::shutdown(fds[0], SHUT_WR);
  orvo::rpc::TcpSocket server(fds[1]);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(20);
  if (server.startTls(ServerContext(), deadline).ok()) {
    std::uint8_t buf[256];
    (void)server.readExact(buf, sizeof buf, std::chrono::milliseconds(5));
  }
  server.close();
  ::close(fds[0]);
  return 0;
}
