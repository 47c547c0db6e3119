// Waits on a socket keep their deadline when signals interrupt them.
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

#include "platform/rpc/tcp_socket.h"

namespace orvo::rpc {
namespace {

using Clock = std::chrono::steady_clock;

void Ignore(int) {}

TEST(SignalWait, AReadTimesOutAtItsDeadlineThroughSignals) {
  // A handler without SA_RESTART, so that every signal breaks the wait with EINTR.
  struct sigaction sa {};
  struct sigaction old {};
  sa.sa_handler = Ignore;
  sigemptyset(&sa.sa_mask);
  ASSERT_EQ(sigaction(SIGUSR1, &sa, &old), 0);

  auto listener = TcpListener::Listen("127.0.0.1", 0);
  ASSERT_TRUE(listener.ok());
  auto client = TcpSocket::Connect("127.0.0.1", listener->port(), std::chrono::seconds(3));
  ASSERT_TRUE(client.ok());
  auto server = listener->accept();  // stays silent
  ASSERT_TRUE(server.ok());

  std::atomic<bool> waiting{true};
  Clock::duration took{};
  Status result;
  std::thread reader([&] {
    std::uint8_t b = 0;
    const auto start = Clock::now();
    result = client->readExact(&b, 1, std::chrono::milliseconds(400));
    took = Clock::now() - start;
    waiting = false;
  });
  // Signals every 50 ms for up to 3 s: a wait that starts over at each one never ends in them.
  const pthread_t target = reader.native_handle();
  for (int i = 0; i < 60 && waiting; ++i) {
    pthread_kill(target, SIGUSR1);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  reader.join();
  sigaction(SIGUSR1, &old, nullptr);

  EXPECT_FALSE(result.ok());
  EXPECT_EQ(result.message(), "timeout");
  EXPECT_GE(took, std::chrono::milliseconds(390));
  EXPECT_LT(took, std::chrono::milliseconds(1500));
}

}  // namespace
}  // namespace orvo::rpc
