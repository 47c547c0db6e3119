// TLS under the runtime and the server's connection limits, with certificates made here by
// the shop CA code: the stub bytes arrive unchanged and the till's name reaches the handler;
// certificates of the wrong kind are refused; set-up, idle and per-address limits close what
// holds a connection without using it.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "doubles/temp_folder.h"
#include "platform/rpc/pdu_stream.h"
#include "platform/rpc/rpc_client.h"
#include "platform/rpc/rpc_server.h"
#include "platform/rpc/rpc_status.h"
#include "platform/tls/shop_authority.h"

namespace orvo::rpc {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const SyntaxId kEcho{Uuid::Of("0b6edbfa-4a24-4fc6-8a23-942b1eca65d1"), 1, 0};

void Write(const std::filesystem::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary) << text;
}

// A CA with a server certificate and client certificates, as files.
struct Pki {
  explicit Pki(const std::filesystem::path& dir, const std::string& caName = "Test shop CA")
      : dir(dir) {
    auto made = tls::MakeAuthority(caName, 30);
    EXPECT_TRUE(made.ok());
    ca = *made;
    Write(dir / "ca.pem", ca.certificate);
    issue("server", tls::CertificateUse::kServer);
  }
  tls::CredentialFiles issue(const std::string& name, tls::CertificateUse use, int days = 30,
                             int startDaysAgo = 0) {
    auto pair = tls::IssueCertificate(ca, {name, use, days, startDaysAgo});
    EXPECT_TRUE(pair.ok());
    Write(dir / (name + ".pem"), pair->certificate);
    Write(dir / (name + "-key.pem"), pair->key);
    return files(name);
  }
  tls::CredentialFiles files(const std::string& name) const {
    return {(dir / (name + ".pem")).string(), (dir / (name + "-key.pem")).string(),
            (dir / "ca.pem").string()};
  }
  std::filesystem::path dir;
  tls::PemPair ca;
};

std::shared_ptr<const tls::TlsContext> Context(tls::TlsContext::Role role,
                                               const tls::CredentialFiles& f) {
  auto c = tls::TlsContext::Load(role, f);
  EXPECT_TRUE(c.ok()) << c.status().message();
  return c.ok() ? *c : nullptr;
}

// An echo server that remembers the till names its calls came with, and its log.
struct Server {
  explicit Server(RpcServerOptions options) : server(withLog(std::move(options))) {
    server.addInterface({kEcho, 1, [this](const RpcCall& call, Bytes& out) {
                           std::lock_guard lock(mu);
                           names.emplace_back(call.tillName);
                           out.assign(call.stub.begin(), call.stub.end());
                           return Status::Ok();
                         }});
    auto p = server.listen("127.0.0.1", 0);
    EXPECT_TRUE(p.ok());
    port = p.ok() ? *p : 0;
  }
  RpcServerOptions withLog(RpcServerOptions o) {
    o.log = [this](const std::string& line) {
      std::lock_guard lock(mu);
      log += line + "\n";
    };
    return o;
  }
  std::string logText() {
    std::lock_guard lock(mu);
    return log;
  }
  RpcClient client(std::shared_ptr<const tls::TlsContext> tls = nullptr) {
    RpcClientOptions o;
    o.tls = std::move(tls);
    o.connectTimeout = 2000ms;
    return RpcClient(TcpEndpoint{"127.0.0.1", port}, kEcho, o);
  }
  std::mutex mu;
  std::vector<std::string> names;
  std::string log;
  RpcServer server;
  std::uint16_t port = 0;
};

Status Echo(RpcClient& c) {
  const Bytes in = {1, 2, 3, 4, 5, 6, 7, 8};
  Bytes out;
  Status s = c.call(0, in, out);
  if (s.ok() && out != in) return Status::Corrupt("echo differs");
  return s;
}

// A socket from `source` (a loopback address) to the server, connected.
int ConnectFrom(const std::string& source, std::uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  ::inet_pton(AF_INET, source.c_str(), &a.sin_addr);
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(port);
  ::inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Waits until the server closes `fd` (its read sees the end), at most `limit` after `start`;
// returns the time from `start`.
Clock::duration ClosedAfter(int fd, Clock::time_point start, Clock::duration limit) {
  TcpSocket s(fd);
  std::uint8_t b[64];
  while (Clock::now() - start < limit) {
    Status st = s.readExact(b, 1, 100ms);
    if (!st.ok() && st.message() != "timeout") break;
  }
  return Clock::now() - start;
}

TEST(TlsLink, CallsCarryTheSameBytesAndTheTillsName) {
  testing_support::TempFolder f;
  Pki pki(f.path());
  RpcServerOptions o;
  o.tls = Context(tls::TlsContext::Role::kServer, pki.files("server"));
  Server s(o);
  RpcClient c = s.client(
      Context(tls::TlsContext::Role::kClient, pki.issue("TILL-1", tls::CertificateUse::kClient)));
  ASSERT_TRUE(Echo(c).ok());
  // 43030 bytes cross many fragments and several TLS records both ways.
  Bytes big(43030);
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<std::uint8_t>(i * 7);
  Bytes out;
  ASSERT_TRUE(c.call(0, big, out).ok());
  EXPECT_EQ(out, big);
  // Plain only from the blocks named, and loopback was not.
  RpcClient plain = s.client();
  EXPECT_FALSE(Echo(plain).ok());
  std::lock_guard lock(s.mu);
  EXPECT_EQ(s.names, (std::vector<std::string>{"TILL-1", "TILL-1"}));
}

TEST(TlsLink, CertificatesOfTheWrongKindAreRefused) {
  testing_support::TempFolder f;
  Pki pki(f.path());
  testing_support::TempFolder otherFolder;
  Pki other(otherFolder.path(), "Another shop CA");
  RpcServerOptions o;
  o.tls = Context(tls::TlsContext::Role::kServer, pki.files("server"));
  o.admit = [](const TlsPeer& p) {
    return p.commonName == "TILL-OK" ? Status::Ok() : Status::Refused("not enrolled");
  };
  Server s(o);
  // A self-signed certificate: the other CA's own, presented as a till's.
  Write(otherFolder.path() / "self.pem", other.ca.certificate);
  Write(otherFolder.path() / "self-key.pem", other.ca.key);
  const tls::CredentialFiles self{(otherFolder.path() / "self.pem").string(),
                                  (otherFolder.path() / "self-key.pem").string(),
                                  (f.path() / "ca.pem").string()};
  auto otherTill = other.issue("TILL-OK", tls::CertificateUse::kClient);
  otherTill.authority = (f.path() / "ca.pem").string();  // it trusts our server
  struct Case {
    const char* what;
    tls::CredentialFiles files;
    const char* logged;
  } cases[] = {
      {"not admitted", pki.issue("TILL-X", tls::CertificateUse::kClient), "not enrolled"},
      {"another shop's CA", otherTill, "certificate"},
      {"self-signed", self, "certificate"},
      {"expired", pki.issue("TILL-OK", tls::CertificateUse::kClient, 1, 10), "expired"},
      {"a server certificate as a till's", pki.files("server"), "certificate"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const std::size_t before = s.logText().size();
    RpcClient c = s.client(Context(tls::TlsContext::Role::kClient, k.files));
    Status st = Echo(c);
    ASSERT_FALSE(st.ok());
    // Refused after the handshake: not the status of a server that is down.
    EXPECT_EQ(st.rpcStatus(), kFaultAccessDenied) << std::hex << st.rpcStatus();
    for (int i = 0; i < 50 && s.logText().size() == before; ++i) std::this_thread::sleep_for(10ms);
    const std::string line = s.logText().substr(before);
    EXPECT_NE(line.find("refused"), std::string::npos) << line;
    EXPECT_NE(line.find(k.logged), std::string::npos) << line;
    EXPECT_NE(line.find("127.0.0.1:"), std::string::npos) << line;
  }
  std::lock_guard lock(s.mu);
  EXPECT_TRUE(s.names.empty());  // no call of a refused peer ran
}

TEST(TlsLink, TheTillRefusesAServerWithoutAServerCertificate) {
  testing_support::TempFolder f;
  Pki pki(f.path());
  RpcServerOptions o;
  // Another till's certificate cannot pass for the server's.
  o.tls =
      Context(tls::TlsContext::Role::kServer, pki.issue("TILL-2", tls::CertificateUse::kClient));
  Server s(o);
  RpcClient c = s.client(
      Context(tls::TlsContext::Role::kClient, pki.issue("TILL-1", tls::CertificateUse::kClient)));
  Status st = Echo(c);
  EXPECT_EQ(st.rpcStatus(), kServerUnavailable);
  EXPECT_NE(st.message().find("certificate"), std::string::npos) << st.message();
}

TEST(TlsLink, DamagedCredentialsFailEveryCallAndNeverFallBackToPlain) {
  testing_support::TempFolder f;
  Pki pki(f.path());
  auto files = pki.issue("TILL-1", tls::CertificateUse::kClient);
  Write(files.key, "-----BEGIN PRIVATE KEY-----\nAAAA\n-----END PRIVATE KEY-----\n");
  auto loaded = tls::TlsContext::Load(tls::TlsContext::Role::kClient, files);
  ASSERT_FALSE(loaded.ok());
  EXPECT_NE(loaded.status().message().find("TILL-1-key.pem"), std::string::npos)
      << loaded.status().message();
  Server s(RpcServerOptions{});
  RpcClientOptions o;
  o.tlsUnusable = loaded.status().message();
  RpcClient c(TcpEndpoint{"127.0.0.1", s.port}, kEcho, o);
  EXPECT_EQ(Echo(c).rpcStatus(), kServerUnavailable);
  EXPECT_EQ(s.server.connectionCount(), 0u);  // not even a connection was made
}

TEST(ServerLimits, SilentAndHalfDoneConnectionsAreClosedAtTheSetUpDeadline) {
  testing_support::TempFolder f;
  Pki pki(f.path());
  RpcServerOptions o = PlainOnLoopback();
  o.tls = Context(tls::TlsContext::Role::kServer, pki.files("server"));
  o.setupTimeout = 300ms;
  Server s(o);
  const auto opened = Clock::now();
  const int silent = ConnectFrom("127.0.0.1", s.port);
  const int halfTls = ConnectFrom("127.0.0.1", s.port);
  const std::uint8_t hello[] = {0x16, 0x03, 0x01, 0x02, 0x00, 0x01, 0x00};  // and no more
  ASSERT_EQ(::send(halfTls, hello, sizeof hello, 0), static_cast<ssize_t>(sizeof hello));
  const int unbound = ConnectFrom("127.0.0.1", s.port);
  const std::uint8_t header[] = {5, 0, 11, 3};  // a bind's first bytes, and no more
  ASSERT_EQ(::send(unbound, header, sizeof header, 0), static_cast<ssize_t>(sizeof header));
  for (int fd : {silent, halfTls, unbound}) {
    const auto t = ClosedAfter(fd, opened, 3s);
    EXPECT_GE(t, 200ms);
    EXPECT_LT(t, 2s);
  }
  const std::string log = s.logText();
  EXPECT_NE(log.find("nothing sent within the set-up time"), std::string::npos) << log;
  EXPECT_NE(log.find("TLS handshake not finished in time"), std::string::npos) << log;
  EXPECT_NE(log.find("not bound within the set-up time"), std::string::npos) << log;
}

TEST(ServerLimits, AFloodOfRefusalsLogsAtMostFiftyLinesASecond) {
  RpcServerOptions o = PlainOnLoopback();
  o.setupTimeout = 100ms;
  Server s(o);
  std::vector<int> silent;
  for (int i = 1; i <= 80; ++i)
    silent.push_back(ConnectFrom("127.0.3." + std::to_string(i), s.port));
  std::this_thread::sleep_for(500ms);
  const std::string first = s.logText();
  EXPECT_LE(std::count(first.begin(), first.end(), '\n'), 50) << first;
  EXPECT_GE(std::count(first.begin(), first.end(), '\n'), 30) << first;
  std::this_thread::sleep_for(700ms);
  silent.push_back(ConnectFrom("127.0.3.200", s.port));
  std::this_thread::sleep_for(300ms);
  EXPECT_NE(s.logText().find(" more line(s) of refused or closed connections"), std::string::npos)
      << s.logText();
  for (int fd : silent) ::close(fd);
}

TEST(ServerLimits, AnIdleAssociationIsClosedAndTheClientConnectsAgain) {
  RpcServerOptions o = PlainOnLoopback();
  o.idleTimeout = 300ms;
  Server s(o);
  RpcClient c = s.client();
  ASSERT_TRUE(Echo(c).ok());
  EXPECT_EQ(s.server.connectionCount(), 1u);
  std::this_thread::sleep_for(700ms);
  EXPECT_EQ(s.server.connectionCount(), 0u);
  EXPECT_NE(s.logText().find("idle beyond the limit"), std::string::npos);
  EXPECT_TRUE(Echo(c).ok());
}

TEST(ServerLimits, OneAddressGetsOnlyItsShareAndSetUpsGiveWayAtTheGlobalLimit) {
  RpcServerOptions o = PlainOnLoopback();
  o.maxPerAddress = 4;
  o.maxConnections = 8;
  Server s(o);
  std::vector<int> flood;
  for (int i = 0; i < 20; ++i) flood.push_back(ConnectFrom("127.0.0.2", s.port));
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(s.server.connectionCount(), 4u);
  // Four more silent ones from other addresses fill the server ...
  for (const char* a : {"127.0.0.3", "127.0.0.4", "127.0.0.5", "127.0.0.6"})
    flood.push_back(ConnectFrom(a, s.port));
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(s.server.connectionCount(), 8u);
  // ... and a client still gets in: the oldest connection in set-up gives way.
  RpcClient c = s.client();
  EXPECT_TRUE(Echo(c).ok());
  EXPECT_NE(s.logText().find("too many connections"), std::string::npos);
  EXPECT_NE(s.logText().find("still setting up at the limit"), std::string::npos);
  for (int fd : flood)
    if (fd >= 0) ::close(fd);
}

// A copied till folder used from many places holds only a few connections: the quietest of
// that certificate gives way to its newest, and other tills are not touched.
TEST(ServerLimits, OneTillCertificateHoldsOnlyItsShare) {
  testing_support::TempFolder f;
  Pki pki(f.path());
  RpcServerOptions o;
  o.tls = Context(tls::TlsContext::Role::kServer, pki.files("server"));
  o.maxPerTill = 2;
  Server s(o);
  auto copied =
      Context(tls::TlsContext::Role::kClient, pki.issue("TILL-1", tls::CertificateUse::kClient));
  RpcClient other = s.client(
      Context(tls::TlsContext::Role::kClient, pki.issue("TILL-2", tls::CertificateUse::kClient)));
  ASSERT_TRUE(Echo(other).ok());
  RpcClient first = s.client(copied), second = s.client(copied), third = s.client(copied),
            fourth = s.client(copied);
  for (RpcClient* c : {&first, &second, &third, &fourth}) ASSERT_TRUE(Echo(*c).ok());
  for (int i = 0; i < 50 && s.server.connectionCount() != 3; ++i) std::this_thread::sleep_for(10ms);
  EXPECT_EQ(s.server.connectionCount(), 3u);  // two of TILL-1, one of TILL-2
  EXPECT_NE(s.logText().find("till \"TILL-1\" has 3 connections"), std::string::npos)
      << s.logText();
  EXPECT_TRUE(Echo(other).ok());
  // One that gave way connects again at its next call (after a pause, as a till's are).
  std::this_thread::sleep_for(600ms);
  EXPECT_TRUE(Echo(first).ok());
}

TEST(ServerLimits, ConnectionsOfARevokedTillAreClosedAtOnce) {
  testing_support::TempFolder f;
  Pki pki(f.path());
  RpcServerOptions o = PlainOnLoopback();
  o.tls = Context(tls::TlsContext::Role::kServer, pki.files("server"));
  Server s(o);
  RpcClient one = s.client(
      Context(tls::TlsContext::Role::kClient, pki.issue("TILL-1", tls::CertificateUse::kClient)));
  RpcClient two = s.client(
      Context(tls::TlsContext::Role::kClient, pki.issue("TILL-2", tls::CertificateUse::kClient)));
  ASSERT_TRUE(Echo(one).ok());
  ASSERT_TRUE(Echo(two).ok());
  EXPECT_EQ(s.server.closeTillConnections([](std::string_view n) { return n == "TILL-1"; }), 1u);
  for (int i = 0; i < 50 && s.server.connectionCount() != 1; ++i) std::this_thread::sleep_for(10ms);
  EXPECT_EQ(s.server.connectionCount(), 1u);
  EXPECT_TRUE(Echo(two).ok());
}

}  // namespace
}  // namespace orvo::rpc
