// The back office against strangers who reach its port, and its certificate as browsers and
// openssl check it: floods of slow requests and of unauthenticated uploads leave a fresh
// visitor served in seconds and the server's memory in bounds; the certificate names the
// computer's names and addresses and those given at init, and a new one of the same CA names
// more; the port offers only AEAD suites.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "admin/shop_tls.h"
#include "https_client.h"
#include "server_process.h"
#include "shop_fixture.h"

namespace orvo::testing {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

long long ProcessKiB(pid_t pid, const char* field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(field, 0) == 0) return std::atoll(line.c_str() + std::strlen(field));
  return -1;
}

class WebGuard : public ShopFixture {
 protected:
  void SetUp() override {
    ShopFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    if (PostgresBackend()) GTEST_SKIP() << "the HTTP layer is the same on both databases";
    shop_.reset();
    ::signal(SIGPIPE, SIG_IGN);  // a refused upload's connection is reset under its sender
    ASSERT_TRUE(CreateShopTls(db_, {"shop.example", "192.0.2.7"}).ok());
    log_ = dir_ + "/server.log";
  }
  std::unique_ptr<ServerProcess> serve() {
    auto p = std::make_unique<ServerProcess>(db_, std::vector<std::string>{"--web", "127.0.0.1:0"},
                                             "127.0.0.1:0", log_);
    EXPECT_NE(p->webPort(), 0);
    return p;
  }
  std::string log_;
};

// What a visitor gets for the sign-in page, and how long it took (-1 s: no answer).
std::pair<std::string, double> Visit(int port) {
  const auto start = Clock::now();
  Https h("127.0.0.1", port);
  if (!h.ok() || !h.send("GET /signin HTTP/1.1\r\nHost: shop\r\nConnection: close\r\n\r\n"))
    return {"", -1};
  const std::string answer = h.readAll();
  return {answer.substr(0, answer.find("\r\n")),
          std::chrono::duration<double>(Clock::now() - start).count()};
}

TEST_F(WebGuard, SlowRequestsAndUploadFloodsLeaveAFreshVisitorServed) {
  auto server = serve();
  const int port = server->webPort();
  ASSERT_EQ(Visit(port).first, "HTTP/1.1 200 OK");
  const long long before = ProcessKiB(server->pid(), "VmRSS:");

  // 14 connections that send a request's head one byte every 5 s.
  constexpr int kSlow = 14, kUploads = 12;
  std::vector<std::unique_ptr<Https>> slow;
  for (int i = 0; i < kSlow; ++i) {
    slow.push_back(std::make_unique<Https>("127.0.0.2", port));
    slow.back()->send("G");
  }
  std::atomic<bool> dripping{true};
  std::thread drip([&] {
    const std::string head = "ET /sales HTTP/1.1\r\nHost: shop\r\n";
    for (std::size_t at = 0; dripping && at < head.size(); ++at) {
      for (int i = 0; i < 50 && dripping; ++i) std::this_thread::sleep_for(100ms);
      for (auto& s : slow) s->send(head.substr(at, 1));
    }
  });
  // 12 parallel multipart posts of 64 MiB without a session, each sent as fast as it goes.
  std::atomic<long long> uploaded{0};
  std::vector<std::string> answers(kUploads);
  std::vector<std::thread> uploads;
  for (int i = 0; i < kUploads; ++i) {
    uploads.emplace_back([&, i] {
      Https h("127.0.0." + std::to_string(10 + i), port);
      const std::size_t size = 64u << 20;
      if (!h.send("POST /items/import HTTP/1.1\r\nHost: shop\r\nContent-Type: multipart/form-data; "
                  "boundary=XYZ\r\nContent-Length: " +
                  std::to_string(size) + "\r\n\r\n--XYZ\r\n"))
        return;
      const std::string chunk(64 * 1024, 'x');
      for (std::size_t sent = 0; sent < size && h.send(chunk); sent += chunk.size())
        uploaded += static_cast<long long>(chunk.size());
      answers[static_cast<std::size_t>(i)] = h.readAll();
    });
  }
  std::this_thread::sleep_for(500ms);
  // A fresh visitor is served at once, floods or not.
  const auto [status, seconds] = Visit(port);
  EXPECT_EQ(status, "HTTP/1.1 200 OK");
  EXPECT_GE(seconds, 0);
  EXPECT_LT(seconds, 5);
  for (auto& t : uploads) t.join();
  const long long peak = ProcessKiB(server->pid(), "VmHWM:");
  // Refused unread: nowhere near 12 × 64 MiB went in, nor stayed.
  // (Or the connection was reset under the sender, before it read the answer.)
  for (const std::string& a : answers)
    EXPECT_TRUE(a.empty() || a.rfind("HTTP/1.1 403", 0) == 0) << a.substr(0, 40);
  EXPECT_LT(uploaded.load(), 128ll << 20);
  EXPECT_LE(peak - before, 64 * 1024) << "KiB; before " << before;
  // The slow ones are closed at the request deadline, 10 s from their start.
  const auto served = std::find_if(slow.begin(), slow.end(), [](auto& h) { return h->ok(); });
  ASSERT_NE(served, slow.end());
  const auto slowStart = Clock::now();
  EXPECT_EQ((*served)->readAll(), "");  // closed, never answered
  EXPECT_LT(Clock::now() - slowStart, 15s);
  dripping = false;
  drip.join();
  std::ifstream in(log_);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("no request in time"), std::string::npos) << text.str();
  EXPECT_NE(text.str().find("too many from 127.0.0.2"), std::string::npos) << text.str();
}

// Sixteen threads of wrong sign-ins, each for a name nobody has (so each costs a full Argon2id
// check): a signed-in owner's pages are served meanwhile without waiting behind them.
TEST_F(WebGuard, AFloodOfWrongSignInsHoldsUpNoSignedInPage) {
  std::string out;
  ASSERT_EQ(RunServerCommand({"web-user", "add", "--db", db_, "owner"}, &out, "right-password-1\n"),
            0)
      << out;
  auto server = serve();
  const int port = server->webPort();
  const std::string session = SignIn(port, "127.0.0.1", "owner", "right-password-1");
  ASSERT_FALSE(session.empty());
  std::atomic<bool> flooding{true};
  std::atomic<int> tried{0};
  std::vector<std::thread> guesses;
  for (int i = 0; i < 16; ++i) {
    guesses.emplace_back([&, i] {
      for (int n = 0; flooding; ++n) {
        SignIn(port, "127.0.0." + std::to_string(30 + i % 4),
               "nobody" + std::to_string(i) + "x" + std::to_string(n), "wrong-password");
        ++tried;
      }
    });
  }
  std::this_thread::sleep_for(1s);
  double worst = 0;
  for (int i = 0; i < 10; ++i) {
    const auto start = Clock::now();
    const std::string page = Request(port, "127.0.0.1",
                                     "GET /sales HTTP/1.1\r\nHost: shop\r\nConnection: "
                                     "close\r\nCookie: " +
                                         session + "\r\n\r\n");
    worst = std::max(worst, std::chrono::duration<double>(Clock::now() - start).count());
    EXPECT_EQ(page.substr(0, page.find("\r\n")), "HTTP/1.1 200 OK");
  }
  flooding = false;
  for (auto& t : guesses) t.join();
  EXPECT_GT(tried.load(), 16);
  EXPECT_LT(worst, 1.0) << "seconds for the slowest page during the flood";
}

// openssl s_client against the back office with the shop's CA: exit 0 when it verified.
int OpensslConnect(int port, const std::string& ca, const std::string& args) {
  const std::string cmd = "openssl s_client -connect 127.0.0.1:" + std::to_string(port) +
                          " -CAfile '" + ca + "' -verify_return_error " + args +
                          " </dev/null >/dev/null 2>&1";
  const int r = std::system(cmd.c_str());
  return WIFEXITED(r) ? WEXITSTATUS(r) : -1;
}

TEST_F(WebGuard, TheCertificateNamesTheComputerAndTheNamesGivenAndOnlyAeadSuitesAreOffered) {
  char host[256] = {};
  ASSERT_EQ(::gethostname(host, sizeof host - 1), 0);
  const std::string ca = ShopTlsFiles::For(db_).authority;
  struct Case {
    std::string args;
    bool verifies;
  };
  const std::vector<Case> cases = {
      {"-verify_ip 127.0.0.1", true},
      {"-verify_ip ::1", true},
      {"-verify_hostname localhost", true},
      {std::string("-verify_hostname ") + host, true},
      {"-verify_hostname orvo-server", true},  // the name the tills check
      {"-verify_hostname shop.example", true},
      {"-verify_ip 192.0.2.7", true},
      {"-verify_hostname other.example", false},
      {"-verify_ip 192.0.2.8", false},
      {"-tls1_2 -cipher ECDHE-ECDSA-AES128-GCM-SHA256", true},
      {"-tls1_2 -cipher ECDHE-ECDSA-CHACHA20-POLY1305", true},
      {"-tls1_2 -cipher ECDHE-ECDSA-AES128-SHA", false},  // CBC
      {"-tls1_2 -cipher ECDHE-ECDSA-AES256-SHA384", false},
      {"-tls1_1", false},
      {"-tls1_3", true},
  };
  {
    auto server = serve();
    for (const Case& c : cases)
      EXPECT_EQ(OpensslConnect(server->webPort(), ca, c.args) == 0, c.verifies) << c.args;
  }
  // A new certificate of the same CA, with one more name; the enrolled tills' CA is the same.
  std::ifstream before(ca);
  std::stringstream caText;
  caText << before.rdbuf();
  std::string out;
  ASSERT_EQ(
      RunServerCommand({"server-certificate", "--db", db_, "--server-name", "new.example"}, &out),
      0)
      << out;
  EXPECT_NE(out.find("new.example"), std::string::npos) << out;
  std::ifstream after(ca);
  std::stringstream caAfter;
  caAfter << after.rdbuf();
  EXPECT_EQ(caAfter.str(), caText.str());
  EXPECT_NE(RunServerCommand({"server-certificate", "--db", db_, "--server-name", "a,DNS:b"}, &out),
            0);
  EXPECT_NE(out.find("neither an IP address nor a host name"), std::string::npos) << out;
  auto server = serve();
  EXPECT_EQ(OpensslConnect(server->webPort(), ca, "-verify_hostname new.example"), 0);
  EXPECT_EQ(OpensslConnect(server->webPort(), ca, "-verify_ip 127.0.0.1"), 0);
}

}  // namespace
}  // namespace orvo::testing
