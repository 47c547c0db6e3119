// The real orvo-server with its shop CA: enrolled tills sell over TLS and are named in the
// log; unenrolled, revoked (also while connected), other-shop, expired and plain-from-the-LAN
// peers are refused with a log line; plain on loopback still works; floods of idle and
// half-done connections do not stop enrolled tills; a capture of a TLS session shows no
// secret in clear.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "admin/shop_tls.h"
#include "platform/rpc/pdu.h"
#include "platform/rpc/rpc_status.h"
#include "platform/tls/shop_authority.h"
#include "server_process.h"
#include "serverlink/orvo_client_stub.h"
#include "serverlink/till_credentials.h"
#include "shop_fixture.h"

extern char** environ;

namespace orvo::testing {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr char kCard[] = "4929123456781234";
constexpr char kSecretName[] = "QUIXOTE PENELOPE";
constexpr char kPin[] = "987654321";  // Alice's, from the fixture

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The first IPv4 address of this machine that is not loopback ("" when there is none).
std::string LanAddress() {
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return {};
  std::string found;
  for (ifaddrs* i = list; i && found.empty(); i = i->ifa_next) {
    if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET) continue;
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(i->ifa_addr)->sin_addr, text, sizeof text);
    if (std::string(text).rfind("127.", 0) != 0) found = text;
  }
  ::freeifaddrs(list);
  return found;
}

// A connected TCP socket from the loopback address `source`; -1 when it fails.
int ConnectFrom(const std::string& source, int port) {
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
  return fd;
}

// Lets this process (and the server it starts) hold `n` descriptors; false when it may not.
bool AllowDescriptors(rlim_t n) {
  rlimit r{};
  if (::getrlimit(RLIMIT_NOFILE, &r) != 0) return false;
  if (r.rlim_cur >= n) return true;
  if (r.rlim_max < n) return false;
  r.rlim_cur = n;
  return ::setrlimit(RLIMIT_NOFILE, &r) == 0;
}

class Security : public ShopFixture {
 protected:
  void SetUp() override {
    ShopFixture::SetUp();
    shop_.reset();  // the server process owns the database
    ASSERT_TRUE(CreateShopTls(db_).ok());
    auto extra = ImportCustomersCsv(
        db_, std::string("number,name,card1\n7,") + kSecretName + "," + kCard + "\n");
    ASSERT_TRUE(extra.ok()) << extra.status().message();
    log_ = dir_ + "/server.log";
  }
  std::unique_ptr<ServerProcess> serve(const std::vector<std::string>& args = {},
                                       const std::string& listen = "127.0.0.1:0",
                                       bool plainLoopback = true) {
    auto p = std::make_unique<ServerProcess>(db_, args, listen, log_, plainLoopback);
    EXPECT_NE(p->port(), 0) << Slurp(log_);
    return p;
  }
  std::string enrol(const std::string& name, const EnrolOptions& options = {}) {
    const std::string folder = dir_ + "/" + name;
    Status s = EnrolTill(db_, name, folder, options);
    EXPECT_TRUE(s.ok()) << s.message();
    return folder;
  }
  static std::unique_ptr<OrvoClientStub> Till(const std::string& folder,
                                              const std::string& server) {
    rpc::RpcClientOptions base;
    base.connectTimeout = 3000ms;
    auto api = std::make_unique<OrvoClientStub>(TillLinkOptions(folder, base));
    EXPECT_TRUE(api->bind(server).ok());
    return api;
  }
  // Waits until the server's log holds `text` (at most `wait`).
  bool logged(const std::string& text, std::chrono::milliseconds wait = 3000ms) const {
    const auto until = Clock::now() + wait;
    while (Clock::now() < until) {
      if (Slurp(log_).find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(20ms);
    }
    return false;
  }
  std::string log_;
};

std::int32_t Sell(OrvoClientStub& api, const char* computer, std::int64_t proposed) {
  auto sale = Sale({14, 16}, computer, proposed);  // items with stock for every test
  std::int32_t r = 0;
  return api.commitSale(*sale, r).ok() ? r : -1;
}

TEST_F(Security, EnrolledTillSellsOverTlsAndIsNamedInTheLog) {
  std::string out;
  ASSERT_EQ(RunServerCommand({"enrol-till", "--db", db_, "TILL-A", "--out", dir_ + "/a"}, &out), 0)
      << out;
  struct stat st {};
  ASSERT_EQ(::stat((dir_ + "/a/till-key.pem").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);  // the till's key is the owner's only
  ASSERT_EQ(::stat((ShopFilesBase(db_) + ".ca-key.pem").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_NE(RunServerCommand({"enrol-till", "--db", db_, "TILL-A", "--out", dir_ + "/a"}, &out), 0);
  EXPECT_NE(out.find("enrolled already"), std::string::npos) << out;
  EXPECT_NE(RunServerCommand({"enrol-till", "--db", db_, "bad name", "--out", dir_ + "/b"}, &out),
            0);

  auto server = serve();
  auto till = Till(dir_ + "/a", server->address());
  const std::int32_t r = Sell(*till, "TILL1", 1);
  ASSERT_GE(r, 21);
  EXPECT_TRUE(logged("sale from till \"TILL-A\" (127.0.0.1:")) << Slurp(log_);
  EXPECT_TRUE(logged("stored as number " + std::to_string(r - 21)));
  ASSERT_EQ(RunServerCommand({"tills", "--db", db_}, &out), 0);
  EXPECT_NE(out.find("TILL-A"), std::string::npos) << out;

  // A plain till on the same computer still works, and is logged as plain.
  auto plain = Till(dir_ + "/no-credentials", server->address());
  EXPECT_GE(Sell(*plain, "TILL2", 1), 21);
  EXPECT_TRUE(logged("sale from plain link 127.0.0.1:"));
}

TEST_F(Security, RefusedTillsGetTheRefusedStatusAndALogLine) {
  // Not enrolled: a certificate of this shop's CA the shop never recorded.
  const ShopTlsFiles shop = ShopTlsFiles::For(db_);
  auto issued = tls::IssueCertificate({Slurp(shop.authority), Slurp(shop.authorityKey)},
                                      {"TILL-GHOST", tls::CertificateUse::kClient});
  ASSERT_TRUE(issued.ok());
  const std::string ghost = dir_ + "/ghost";
  std::filesystem::create_directory(ghost);
  std::ofstream(ghost + "/till.pem") << issued->certificate;
  std::ofstream(ghost + "/till-key.pem") << issued->key;
  std::filesystem::copy_file(shop.authority, ghost + "/shop-ca.pem");
  // Another shop's till, whose folder trusts our server's CA.
  const std::string otherDb = dir_ + "/other.db";
  ASSERT_TRUE(CreateShop(otherDb).ok());
  ASSERT_TRUE(CreateShopTls(otherDb).ok());
  ASSERT_TRUE(EnrolTill(otherDb, "TILL-A", dir_ + "/other").ok());
  std::filesystem::copy_file(shop.authority, dir_ + "/other/shop-ca.pem",
                             std::filesystem::copy_options::overwrite_existing);
  // Enrolled here, but its certificate ran out.
  EnrolOptions old;
  old.days = 1;
  old.startDaysAgo = 30;
  const std::string expired = enrol("TILL-OLD", old);
  // Enrolled, and then enrolled again: the first certificate no longer counts.
  const std::string first = enrol("TILL-TWICE");
  std::filesystem::rename(first, dir_ + "/twice-first");
  EnrolOptions again;
  again.replace = true;
  enrol("TILL-TWICE", again);

  auto server = serve();
  struct Case {
    const char* what;
    std::string folder;
    const char* logged;
  } cases[] = {
      {"not enrolled", ghost, "refused the till \"TILL-GHOST\""},
      {"another shop", dir_ + "/other", "certificate refused"},
      {"expired", expired, "certificate has expired"},
      {"replaced certificate", dir_ + "/twice-first", "not the certificate the till was enrolled"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    auto till = Till(k.folder, server->address());
    ParametersRecord p;
    Status s = till->getParameters(p);
    ASSERT_FALSE(s.ok());
    // Told apart from a server that is down: the till can say its certificate was refused.
    EXPECT_EQ(s.rpcStatus(), rpc::kFaultAccessDenied) << std::hex << s.rpcStatus();
    EXPECT_TRUE(logged(k.logged)) << Slurp(log_);
  }
  // A damaged key: the till makes no connection at all rather than speak plain.
  const std::string damaged = enrol("TILL-DAMAGED");
  std::ofstream(damaged + "/till-key.pem", std::ios::trunc) << "-----BEGIN PRIVATE KEY-----\n";
  auto till = Till(damaged, server->address());
  ParametersRecord p;
  Status s = till->getParameters(p);
  EXPECT_EQ(s.rpcStatus(), rpc::kServerUnavailable);
  EXPECT_NE(s.message().find("credentials cannot be used"), std::string::npos) << s.message();
}

TEST_F(Security, ARevokedTillIsRefusedAndItsOpenConnectionClosedAtOnce) {
  const std::string folder = enrol("TILL-LOST");
  const std::string keeper = enrol("TILL-KEPT");
  auto server = serve();
  auto lost = Till(folder, server->address());
  auto kept = Till(keeper, server->address());
  ASSERT_GE(Sell(*lost, "TILL1", 1), 21);
  ASSERT_GE(Sell(*kept, "TILL2", 1), 21);
  std::string out;
  ASSERT_EQ(RunServerCommand({"revoke-till", "--db", db_, "TILL-LOST"}, &out), 0) << out;
  EXPECT_TRUE(logged("till \"TILL-LOST\" is no longer enrolled")) << Slurp(log_);
  EXPECT_TRUE(logged("closed 1 connection(s) of revoked tills")) << Slurp(log_);
  std::this_thread::sleep_for(600ms);  // the client notices the closed connection after a pause
  EXPECT_LT(Sell(*lost, "TILL1", 2), 0);
  EXPECT_TRUE(logged("refused the till \"TILL-LOST\"")) << Slurp(log_);
  EXPECT_GE(Sell(*kept, "TILL2", 2), 21);
  ASSERT_EQ(RunServerCommand({"tills", "--db", db_}, &out), 0);
  EXPECT_NE(out.find("TILL-LOST"), std::string::npos);
  EXPECT_NE(RunServerCommand({"revoke-till", "--db", db_, "TILL-LOST"}, &out), 0);
  EXPECT_NE(out.find("revoked already"), std::string::npos) << out;
  EXPECT_NE(RunServerCommand({"revoke-till", "--db", db_, "NOBODY"}, &out), 0);
  EXPECT_NE(out.find("no till named"), std::string::npos) << out;
}

TEST_F(Security, PlainFromTheLanIsRefusedUnlessItsBlockIsAllowed) {
  const std::string lan = LanAddress();
  if (lan.empty()) GTEST_SKIP() << "this machine has no non-loopback IPv4 address";
  const std::string folder = enrol("TILL-LAN");
  {
    auto server = serve({}, "0.0.0.0:0");
    const std::string lanServer = lan + ":" + std::to_string(server->port());
    auto plain = Till(dir_ + "/none", lanServer);
    EXPECT_LT(Sell(*plain, "TILL1", 1), 0);
    EXPECT_TRUE(logged("refused a plain connection from " + lan + ":")) << Slurp(log_);
    auto secure = Till(folder, lanServer);
    EXPECT_GE(Sell(*secure, "TILL2", 1), 21);  // the same address over TLS is served
    auto loopback = Till(dir_ + "/none", server->address());
    EXPECT_GE(Sell(*loopback, "TILL3", 1), 21);
  }
  auto server = serve({"--allow-plain", lan + "/32"}, "0.0.0.0:0");
  auto plain = Till(dir_ + "/none", lan + ":" + std::to_string(server->port()));
  EXPECT_GE(Sell(*plain, "TILL1", 2), 21);
  std::string out;
  EXPECT_EQ(RunServerCommand({"serve", "--db", db_, "--allow-plain", "10.0.0.1/8"}, &out), 2);
  EXPECT_NE(out.find("--allow-plain wants an address block"), std::string::npos) << out;
}

// Whoever may write into a till's folder could swap its certificate or settings: the folders
// the commands make (or are given) are the owner's alone to change, whatever the umask.
TEST_F(Security, TillFoldersAreNotWritableByOthersWhateverTheUmask) {
  const std::string given = dir_ + "/given";
  std::filesystem::create_directory(given);
  std::filesystem::permissions(given, std::filesystem::perms::all);
  const mode_t before = ::umask(0);
  struct Case {
    const char* folder;
    std::vector<std::string> args;
  };
  const Case cases[] = {
      {"/e/f", {"enrol-till", "--db", db_, "TILL-E", "--out", dir_ + "/e/f"}},
      {"/c",
       {"till-config", "--db", db_, "--server", "host:7135", "--till", "TILL-C", "--out",
        dir_ + "/c/orvc.cfg"}},
      {"/given", {"enrol-till", "--db", db_, "TILL-G", "--out", given}},
  };
  for (const Case& c : cases) {
    std::string out;
    EXPECT_EQ(RunServerCommand(c.args, &out), 0) << out;
    struct stat st {};
    ASSERT_EQ(::stat((dir_ + c.folder).c_str(), &st), 0) << c.folder;
    EXPECT_EQ(st.st_mode & 022, 0u) << c.folder << " mode " << std::oct << (st.st_mode & 0777);
    ASSERT_EQ(::stat((dir_ + c.folder + "/till.pem").c_str(), &st), 0) << c.folder;
    EXPECT_EQ(st.st_mode & 022, 0u) << c.folder;
  }
  ::umask(before);
}

// Any local user could read every operator's PIN over plain loopback: it is taken only when
// loopback is named.
TEST_F(Security, PlainLoopbackIsRefusedUnlessNamed) {
  const std::string folder = enrol("TILL-HERE");
  // Without --allow-plain, and with blocks that leave loopback out.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, std::vector<std::string>{"--allow-plain", "192.0.2.0/24"}}) {
    SCOPED_TRACE(args.empty() ? "no --allow-plain" : args[1]);
    auto server = serve(args, "127.0.0.1:0", false);
    auto plain = Till(dir_ + "/none", server->address());
    EXPECT_LT(Sell(*plain, "TILL1", 1), 0);
    EXPECT_TRUE(logged("refused a plain connection from 127.0.0.1:")) << Slurp(log_);
    auto secure = Till(folder, server->address());
    EXPECT_GE(Sell(*secure, "TILL2", 1), 21);
    std::filesystem::remove(log_);
  }
  auto named = serve({"--allow-plain", "127.0.0.1/32"}, "127.0.0.1:0", false);
  auto plain = Till(dir_ + "/none", named->address());
  EXPECT_GE(Sell(*plain, "TILL3", 1), 21);
}

TEST_F(Security, FloodsOfIdleAndHalfDoneConnectionsDoNotStopEnrolledTills) {
  constexpr int kTills = 8, kSales = 5;
  if (!AllowDescriptors(4096)) GTEST_SKIP() << "this process may not open 4096 descriptors";
  std::vector<std::string> folders;
  for (int t = 0; t < kTills; ++t) folders.push_back(enrol("TILL-" + std::to_string(t)));
  auto server = serve();
  std::vector<int> flood;
  // 2000 idle connections from one address ...
  for (int i = 0; i < 2000; ++i) flood.push_back(ConnectFrom("127.0.0.2", server->port()));
  // ... and 200 TLS handshakes begun and left, each from an address of its own.
  const std::uint8_t hello[] = {0x16, 0x03, 0x01, 0x02, 0x00, 0x01, 0x00};
  for (int i = 0; i < 200; ++i) {
    const int fd = ConnectFrom("127.0.1." + std::to_string(i + 1), server->port());
    if (fd >= 0) {
      EXPECT_EQ(::send(fd, hello, sizeof hello, MSG_NOSIGNAL), 7);
    }
    flood.push_back(fd);
  }
  EXPECT_EQ(std::count(flood.begin(), flood.end(), -1), 0);

  std::atomic<int> failures{0};
  std::atomic<long long> longestMs{0};
  std::vector<std::set<std::int32_t>> answers(kTills);
  std::vector<std::thread> tills;
  for (int t = 0; t < kTills; ++t) {
    tills.emplace_back([&, t] {
      auto api = Till(folders[t], server->address());
      std::int64_t proposed = 1;
      const std::string computer = "TILL" + std::to_string(t);
      for (int s = 0; s < kSales; ++s) {
        const auto start = Clock::now();
        const std::int32_t r = Sell(*api, computer.c_str(), proposed);
        const long long ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
        for (long long seen = longestMs; ms > seen && !longestMs.compare_exchange_weak(seen, ms);) {
        }
        if (r < 21) {
          ++failures;
          continue;
        }
        answers[t].insert(r);
        proposed = r - 20;
      }
    });
  }
  for (auto& t : tills) t.join();
  EXPECT_EQ(failures.load(), 0);
  std::set<std::int32_t> all;
  for (const auto& a : answers) all.insert(a.begin(), a.end());
  EXPECT_EQ(all.size(), static_cast<std::size_t>(kTills * kSales));  // every sale stored once
  EXPECT_LT(longestMs.load(), 10000);  // none waited for a set-up deadline
  EXPECT_TRUE(logged("too many connections"));
  for (int fd : flood) {
    if (fd >= 0) ::close(fd);
  }
}

TEST_F(Security, ElevenHundredSilentConnectionsThenANewClientBindsAndCommitsInTime) {
  if (!AllowDescriptors(4096)) GTEST_SKIP() << "this process may not open 4096 descriptors";
  auto server = serve();
  // From as many addresses, more than the server's 1024 connections in all.
  std::vector<int> silent;
  for (int i = 0; i < 1100; ++i)
    silent.push_back(ConnectFrom(
        "127.2." + std::to_string(i / 250) + "." + std::to_string(i % 250 + 1), server->port()));
  EXPECT_EQ(std::count(silent.begin(), silent.end(), -1), 0);
  const std::string folder = enrol("TILL-LATE");
  for (const std::string& who : {dir_ + "/none", folder}) {
    SCOPED_TRACE(who);
    const auto start = Clock::now();
    auto till = Till(who, server->address());
    EXPECT_GE(Sell(*till, "TILLL", 1), 21);
    EXPECT_LT(Clock::now() - start, 10s);  // within the bind limit
  }
  EXPECT_TRUE(logged("still setting up at the limit"));
  for (int fd : silent) {
    if (fd >= 0) ::close(fd);
  }
}

// 1024 connections (all the server takes) that bind and then trickle a request, one byte at a
// time: each byte comes in time, the PDU never whole. Enrolled tills are still served at once,
// each sale in seconds: the connection longest without a completed call gives way.
TEST_F(Security, TricklingBoundConnectionsDoNotKeepEnrolledTillsOut) {
  constexpr int kTricklers = 1024, kTills = 4, kSales = 5;
  if (!AllowDescriptors(4096)) GTEST_SKIP() << "this process may not open 4096 descriptors";
  std::vector<std::string> folders;
  for (int t = 0; t < kTills; ++t) folders.push_back(enrol("TILL-" + std::to_string(t)));
  auto server = serve();
  const Bytes bind = rpc::EncodeBind(
      rpc::PduType::kBind, 1,
      rpc::BindBody{
          rpc::kTcpFragment, rpc::kTcpFragment, 0, {{0, kOrvoInterface, {rpc::kNdrSyntax}}}});
  const Bytes stub(64, 0);
  const Bytes request =
      rpc::EncodeRequest(rpc::kWholePdu, 2, rpc::RequestBody{0, 0, 9, std::nullopt, stub});
  std::vector<int> flood;
  for (int i = 0; i < kTricklers; ++i) {
    // 32 a peer address, as many as one may hold.
    const int fd = ConnectFrom("127.3.0." + std::to_string(i / 32 + 1), server->port());
    ASSERT_GE(fd, 0) << i;
    flood.push_back(fd);
    ASSERT_EQ(::send(fd, bind.data(), bind.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(bind.size()));
  }
  // Every one bound (its bind_ack read), then each starts its request.
  timeval wait{5, 0};
  for (int fd : flood) {
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    std::uint8_t ack[512];
    ASSERT_GT(::recv(fd, ack, sizeof ack, 0), 16);
    ASSERT_EQ(ack[2], static_cast<std::uint8_t>(rpc::PduType::kBindAck));
    ASSERT_EQ(::send(fd, request.data(), 1, MSG_NOSIGNAL), 1);
  }
  std::atomic<bool> trickling{true};
  std::thread trickle([&] {
    for (std::size_t at = 1; trickling && at < request.size(); ++at) {
      for (int fd : flood) (void)::send(fd, request.data() + at, 1, MSG_NOSIGNAL);
      for (int i = 0; i < 10 && trickling; ++i) std::this_thread::sleep_for(100ms);
    }
  });
  std::atomic<int> failures{0};
  std::atomic<long long> longestMs{0};
  std::vector<std::thread> tills;
  for (int t = 0; t < kTills; ++t) {
    tills.emplace_back([&, t] {
      std::int64_t proposed = 1;
      const std::string computer = "TILL" + std::to_string(t);
      for (int s = 0; s < kSales; ++s) {
        const auto start = Clock::now();
        auto api = Till(folders[t], server->address());  // a new connection for each sale
        const std::int32_t r = Sell(*api, computer.c_str(), proposed);
        const long long ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
        for (long long seen = longestMs; ms > seen && !longestMs.compare_exchange_weak(seen, ms);) {
        }
        if (r < 21) {
          ++failures;
          continue;
        }
        proposed = r - 20;
      }
    });
  }
  for (auto& t : tills) t.join();
  trickling = false;
  trickle.join();
  EXPECT_EQ(failures.load(), 0);
  EXPECT_LT(longestMs.load(), 5000);
  EXPECT_TRUE(logged("the longest without a completed call at the limit")) << Slurp(log_);
  for (int fd : flood) ::close(fd);
}

// tshark printing each frame's TCP payload on the server's port, for the life of the object.
class PayloadCapture {
 public:
  PayloadCapture(const std::string& folder, int port)
      : out_(folder + "/payload.txt"), log_(folder + "/tshark.log"), port_(port) {
    const std::string filter = "tcp port " + std::to_string(port);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const char* argv[] = {"tshark", "-i", "lo",          "-f", filter.c_str(), "-l",   "-T",
                          "fields", "-e", "tcp.srcport", "-e", "tcp.payload",  nullptr};
    if (posix_spawnp(&pid_, "tshark", &actions, nullptr, const_cast<char* const*>(argv), environ) !=
        0)
      pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~PayloadCapture() { stop(); }
  // True once tshark shows the frames of a probe connection (it is capturing).
  bool sync() {
    for (int probe = 0; probe < 20 && pid_ > 0; ++probe) {
      auto s = rpc::TcpSocket::Connect("127.0.0.1", static_cast<std::uint16_t>(port_), 1000ms);
      if (!s.ok()) return false;
      const std::string probePort = std::to_string(s->localPort()) + "\t";
      s->close();
      for (int wait = 0; wait < 50; ++wait) {
        std::this_thread::sleep_for(20ms);
        if (Slurp(out_).find(probePort) != std::string::npos) return true;
      }
    }
    return false;
  }
  // Everything the TCP segments carried, as bytes (after a last wait for tshark).
  std::string bytes() {
    std::this_thread::sleep_for(500ms);
    stop();
    std::string all;
    std::istringstream lines(Slurp(out_));
    for (std::string line; std::getline(lines, line);) {
      const auto tab = line.find('\t');
      if (tab == std::string::npos) continue;
      std::string hex;
      for (char c : line.substr(tab + 1))
        if (std::isxdigit(static_cast<unsigned char>(c))) hex += c;
      for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        all += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    }
    return all;
  }
  std::string log() const { return Slurp(log_); }

 private:
  void stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGINT);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
  }
  std::string out_, log_;
  int port_;
  pid_t pid_ = -1;
};

// Operation 2 (the PINs), a customer lookup (name and card) and a sale.
void RunSession(OrvoClientStub& api) {
  ParametersRecord p;
  ASSERT_TRUE(api.getParameters(p).ok());
  ASSERT_EQ(ReadText(p.passwords[3]), kPin);  // the PIN did travel
  CustomerLookupRequest req{};
  req.start = -1;
  WriteText(req.key, "7");
  CustomerRecord c;
  ASSERT_TRUE(api.customerLookup(req, c).ok());
  ASSERT_EQ(ReadText(c.name), kSecretName);
  ASSERT_GE(Sell(api, "TILL1", 1), 21);
}

TEST_F(Security, ACaptureOfAnEnrolledTillHoldsNoSecretInClear) {
  if (std::system("command -v tshark >/dev/null 2>&1") != 0) GTEST_SKIP() << "no tshark";
  const std::string folder = enrol("TILL-CAP");
  auto server = serve();
  {
    PayloadCapture capture(dir_, server->port());
    if (!capture.sync()) GTEST_SKIP() << "tshark cannot capture on lo here: " << capture.log();
    RunSession(*Till(folder, server->address()));
    const std::string seen = capture.bytes();
    ASSERT_GT(seen.size(), 2000u);                        // the session's bytes were captured
    EXPECT_NE(seen.find("\x16\x03"), std::string::npos);  // as TLS records
    EXPECT_EQ(seen.find(kPin), std::string::npos);
    EXPECT_EQ(seen.find(kSecretName), std::string::npos);
    EXPECT_EQ(seen.find(kCard), std::string::npos);
    EXPECT_EQ(seen.find("Administrator"), std::string::npos);
  }
  // The same session in plain shows them: the capture does see what is sent.
  PayloadCapture capture(dir_, server->port());
  ASSERT_TRUE(capture.sync());
  RunSession(*Till(dir_ + "/none", server->address()));
  const std::string seen = capture.bytes();
  EXPECT_NE(seen.find(kPin), std::string::npos);
  EXPECT_NE(seen.find(kSecretName), std::string::npos);
}

}  // namespace
}  // namespace orvo::testing
