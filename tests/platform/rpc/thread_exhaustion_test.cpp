// A connection for which no thread can be made is refused and logged; the server goes on.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/rpc/rpc_server.h"
#include "platform/rpc/tcp_socket.h"

#if defined(__SANITIZE_ADDRESS__)
#define ORVO_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORVO_ASAN 1
#endif
#endif

namespace orvo::rpc {
namespace {

// The address space this process uses now, in bytes.
rlim_t AddressSpaceInUse() {
  std::ifstream statm("/proc/self/statm");
  unsigned long pages = 0;
  statm >> pages;
  return static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE));
}

bool WaitUntil(const std::function<bool()>& done) {
  for (int i = 0; i < 300; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return done();
}

// Runs in a child: its address space is capped so that a new thread's stack cannot be mapped.
// Exit codes: 0 passed, 1-9 the step that failed.
int RefuseWithoutThread() {
  std::mutex mu;
  std::vector<std::string> lines;
  RpcServerOptions options = PlainOnLoopback();
  options.log = [&](const std::string& line) {
    std::lock_guard lock(mu);
    lines.push_back(line);
  };
  RpcServer server(options);
  auto port = server.listen("127.0.0.1", 0);
  if (!port.ok()) return 1;
  auto logged = [&](const char* what) {
    std::lock_guard lock(mu);
    for (const std::string& l : lines)
      if (l.find(what) != std::string::npos) return true;
    return false;
  };
  // Stacks of threads that have ended are kept for reuse: hold every kept one in use, so
  // that the server's next thread needs a fresh mapping.
  std::mutex holdMu;
  std::condition_variable release;
  bool released = false;
  std::vector<std::thread> holders;
  for (int i = 0; i < 64; ++i) {
    holders.emplace_back([&] {
      std::unique_lock lock(holdMu);
      release.wait(lock, [&] { return released; });
    });
  }
  auto letGo = [&] {
    {
      std::lock_guard lock(holdMu);
      released = true;
    }
    release.notify_all();
    for (auto& h : holders) h.join();
  };

  rlimit old{};
  ::getrlimit(RLIMIT_AS, &old);
  rlimit capped = old;
  capped.rlim_cur = AddressSpaceInUse() + (2u << 20);  // less than one thread stack
  if (::setrlimit(RLIMIT_AS, &capped) != 0) return 4;
  auto refused = TcpSocket::Connect("127.0.0.1", *port, std::chrono::seconds(3));
  const bool sawRefusal = WaitUntil([&] { return logged("no thread for it"); });
  ::setrlimit(RLIMIT_AS, &old);
  letGo();
  if (!refused.ok()) return 5;
  if (!sawRefusal) return 6;

  // The server still takes connections once threads can be made again.
  auto later = TcpSocket::Connect("127.0.0.1", *port, std::chrono::seconds(3));
  if (!later.ok() || !WaitUntil([&] { return server.connectionCount() == 1; })) return 7;
  return 0;
}

TEST(ThreadExhaustion, TheConnectionIsRefusedAndLoggedAndTheServerGoesOn) {
#ifdef ORVO_ASAN
  GTEST_SKIP() << "an address-space cap does not work under the address sanitizer";
#endif
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) ::_exit(RefuseWithoutThread());
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status)) << "the server process died (signal " << WTERMSIG(status) << ")";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "step " << WEXITSTATUS(status) << " failed";
}

}  // namespace
}  // namespace orvo::rpc
