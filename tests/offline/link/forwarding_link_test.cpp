// Forwarding the sales a till made offline once the server answers again, through the till's
// own code against the orvo-server program over loopback: a thousand sales, the network
// dropped in the middle, kill -9 at each step of forwarding, two tills at once, an online
// commit that went out unanswered and was stored, and stock driven below zero.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "dropping_proxy.h"
#include "offline_shop.h"
#include "power_cut.h"

namespace orvo::testing {
namespace {

class Forwarding : public OfflineShop {
 protected:
  // (till, offline number) of each sale the server holds as sold offline, and how many.
  std::vector<std::pair<std::string, std::int64_t>> offlineRows() {
    auto c = Connection::open(db_, SqliteDb::Mode::kReadWrite);
    auto q = c->sqlite()->prepare(
        "SELECT till, offline_number FROM offline_sales ORDER BY till, offline_number");
    std::vector<std::pair<std::string, std::int64_t>> rows;
    while (q->step()) rows.emplace_back(q->text(0), q->int64(1));
    return rows;
  }
  // Sells item 201 `n` times in cash.
  static void sell(Running& r, int n, std::int64_t item = 201) {
    for (int i = 0; i < n; ++i) {
      r->ringUp(item);
      ASSERT_EQ(r->t->basket.lineCount(), 1) << r->lastMessage();
      r->payCash();
      ASSERT_EQ(r->t->basket.lineCount(), 0) << r->lastMessage();
    }
  }
  static bool drained(Running& r, double seconds = 10) {
    return waitUntil(
        [&] {
          return !r.offline->link().offline() && r.offline->link().queue().counts().waiting == 0;
        },
        seconds);
  }
  static bool allForwarded(const std::filesystem::path& folder, std::size_t n) {
    const auto q = queued(folder);
    if (q.size() != n) return false;
    for (const OfflineSale& s : q)
      if (s.state != OfflineState::kForwarded) return false;
    return true;
  }
};

// A thousand sales made offline, then the server back: every one stored once, in the order
// sold, within ten seconds; the stock they took goes below zero; the sign goes and the till
// sells online again.
TEST_F(Forwarding, AThousandOfflineSalesThenTheServerBackAreEachStoredOnce) {
  constexpr int kSales = 1000;
  auto server = std::make_unique<ServerProcess>(db_);
  const int port = server->port();
  ASSERT_NE(port, 0);
  const std::filesystem::path folder = tillFolder("MANY");
  writeConfig(folder, {.port = port});
  auto r = start(folder, "MANY");
  ASSERT_TRUE(copied(r));
  server->stop(SIGKILL);
  sell(r, kSales);
  ASSERT_EQ(r.offline->link().queue().counts().waiting, kSales);
  r.offline->refreshSign();
  EXPECT_EQ(r->t->numberSign, "Offline \x97 1000 sales waiting");

  server = std::make_unique<ServerProcess>(db_, std::vector<std::string>{},
                                           "127.0.0.1:" + std::to_string(port));
  ASSERT_EQ(server->port(), port);
  const auto from = std::chrono::steady_clock::now();
  ASSERT_TRUE(drained(r, 10)) << r.offline->link().queue().counts().waiting << " still waiting";
  const double took =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
  RecordProperty("forward_seconds", std::to_string(took));

  const auto rows = offlineRows();
  ASSERT_EQ(rows.size(), static_cast<std::size_t>(kSales));
  for (int i = 0; i < kSales; ++i) EXPECT_EQ(rows[i].second, i + 1);
  EXPECT_EQ(stored().size(), static_cast<std::size_t>(kSales));
  EXPECT_EQ(stock(201), 10 - kSales);
  EXPECT_TRUE(allForwarded(folder, kSales));
  r.offline->refreshSign();
  EXPECT_EQ(r->t->numberSign, "");
  EXPECT_EQ(r->t->live.nextTransactionNumber, stored()[0].number + 1);  // shown after them
  // Online again: the next sale is the server's, numbered by it.
  sell(r, 1, 202);
  EXPECT_EQ(stored().size(), static_cast<std::size_t>(kSales + 1));
  EXPECT_EQ(queued(folder).size(), static_cast<std::size_t>(kSales));
}

// The network drops forwards (the call lost, the answer lost, the answer cut halfway): each
// sale is sent again until answered, and stored once.
TEST_F(Forwarding, TheNetworkDroppedInTheMiddleOfForwardingStoresEachSaleOnce) {
  constexpr int kSales = 40;
  auto server = std::make_unique<ServerProcess>(db_);
  ASSERT_NE(server->port(), 0);
  std::atomic<bool> up{false};
  const int serverPort = server->port();
  DroppingProxy proxy([&] { return up ? serverPort : 0; },
                      [](int call) {
                        switch (call % 5) {
                          case 1:
                            return DroppingProxy::Fault::kDropRequest;
                          case 2:
                            return DroppingProxy::Fault::kDropReply;
                          case 3:
                            return DroppingProxy::Fault::kResetMidReply;
                          default:
                            return DroppingProxy::Fault::kNone;
                        }
                      });
  const std::filesystem::path folder = tillFolder("DROPS");
  copyCatalogue(folder, "DROPS", serverPort);
  writeConfig(folder, {.port = proxy.port()});
  auto r = start(folder, "DROPS");  // the proxy finds no server: away at the start
  ASSERT_TRUE(r.offline->link().offline());
  sell(r, kSales);
  up = true;
  ASSERT_TRUE(drained(r)) << r.offline->link().queue().counts().waiting;
  EXPECT_GT(proxy.commitCalls(), kSales);  // some were sent more than once
  const auto rows = offlineRows();
  ASSERT_EQ(rows.size(), static_cast<std::size_t>(kSales));
  EXPECT_EQ(stored().size(), static_cast<std::size_t>(kSales));
  EXPECT_TRUE(allForwarded(folder, kSales));
}

// kill -9 as the first and as the second forwarded mark is made to last, while the next
// forward is on its way (its answer lost with the till): the till started again sends on
// from its last mark, and the server holds each sale once (a forward it had stored answered
// as a replay).
TEST_F(Forwarding, KilledAtEachStepOfForwardingEachSaleIsStoredOnce) {
  static constexpr DiskCallStep kSteps[] = {
      {DiskCall::kFsync, "/marks"},
      {DiskCall::kFsync, "/marks"},
  };
  constexpr int kSales = 3;
  auto server = std::make_unique<ServerProcess>(db_);
  const int port = server->port();
  ASSERT_NE(port, 0);
  const char* computers[] = {"FWD0", "FWD1"};
  for (const char* c : computers) {
    copyCatalogue(tillFolder(c), c, port);
  }
  server->stop(SIGKILL);
  for (const char* c : computers) {
    auto r = start(tillFolder(c), c);
    sell(r, kSales);
  }
  server = std::make_unique<ServerProcess>(db_, std::vector<std::string>{},
                                           "127.0.0.1:" + std::to_string(port));
  ASSERT_EQ(server->port(), port);

  for (std::size_t i = 0; i < std::size(kSteps); ++i) {
    SCOPED_TRACE(computers[i]);
    const std::filesystem::path folder = tillFolder(computers[i]);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      CutPowerAt(kSteps, i);
      auto r = start(folder, computers[i]);
      for (int w = 0; w < 1000; ++w) ::usleep(10000);
      ::_exit(3);  // the step was never reached
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    const auto before = queued(folder);
    ASSERT_EQ(before.size(), static_cast<std::size_t>(kSales));
    for (std::size_t n = 0; n < before.size(); ++n)
      EXPECT_EQ(before[n].state, n <= i ? OfflineState::kForwarded : OfflineState::kWaiting) << n;

    auto again = start(folder, computers[i]);
    ASSERT_TRUE(drained(again));
    EXPECT_TRUE(allForwarded(folder, kSales));
  }
  const auto rows = offlineRows();
  ASSERT_EQ(rows.size(), 2u * kSales);
  EXPECT_EQ(stored().size(), 2u * kSales);
}

// Two tills offline at the same time number their sales from 1 each: the server keeps both
// sets apart, each sale once.
TEST_F(Forwarding, TwoTillsOfflineAtOnceNeverCollide) {
  auto server = std::make_unique<ServerProcess>(db_);
  const int port = server->port();
  ASSERT_NE(port, 0);
  copyCatalogue(tillFolder("TWOA"), "TWOA", port);
  copyCatalogue(tillFolder("TWOB"), "TWOB", port);
  server->stop(SIGKILL);
  auto a = start(tillFolder("TWOA"), "TWOA");
  auto b = start(tillFolder("TWOB"), "TWOB");
  for (int i = 0; i < 3; ++i) {
    sell(a, 1);
    sell(b, 1, 202);
  }
  server = std::make_unique<ServerProcess>(db_, std::vector<std::string>{},
                                           "127.0.0.1:" + std::to_string(port));
  ASSERT_TRUE(drained(a));
  ASSERT_TRUE(drained(b));
  const std::vector<std::pair<std::string, std::int64_t>> expected = {
      {"TWOA", 1}, {"TWOA", 2}, {"TWOA", 3}, {"TWOB", 1}, {"TWOB", 2}, {"TWOB", 3}};
  EXPECT_EQ(offlineRows(), expected);
  EXPECT_EQ(stock(201), 7);
  EXPECT_EQ(stock(202), 7);
}

// The server hangs while the sale's online commit waits for its answer; the till keeps the
// sale offline as it was sent; the server, resumed, stores the online commit: the forward is
// answered as that commit's replay, and the sale is stored once.
TEST_F(Forwarding, AnOnlineCommitStoredWithItsAnswerLostIsNotStoredAgain) {
  auto server = std::make_unique<ServerProcess>(db_);
  ASSERT_NE(server->port(), 0);
  const std::filesystem::path folder = tillFolder("HUNG");
  writeConfig(folder, {.port = server->port()});
  auto r = start(folder, "HUNG");
  ASSERT_TRUE(copied(r));
  r->ringUp(201);
  ASSERT_EQ(::kill(server->pid(), SIGSTOP), 0);
  r->payCash();
  EXPECT_EQ(r->t->basket.lineCount(), 0) << r->lastMessage();
  auto q = queued(folder);
  ASSERT_EQ(q.size(), 1u);
  EXPECT_TRUE(q[0].sentOnline);
  ::kill(server->pid(), SIGCONT);
  ASSERT_TRUE(drained(r));
  EXPECT_EQ(stored().size(), 1u);
  EXPECT_EQ(stock(201), 9);
  EXPECT_TRUE(allForwarded(folder, 1));
}

// A till whose queue was lost numbers its offline sales from 1 again: the server refuses a
// different sale under a number it already holds. The till keeps that sale, marked refused,
// tells the cashier once and shows it where the transaction number shows; nothing else is
// stored.
TEST_F(Forwarding, ASaleTheServerRefusesIsKeptMarkedAndShown) {
  auto server = std::make_unique<ServerProcess>(db_);
  const int port = server->port();
  ASSERT_NE(port, 0);
  const std::filesystem::path folder = tillFolder("RENUM");
  copyCatalogue(folder, "RENUM", port);
  server->stop(SIGKILL);
  {
    auto r = start(folder, "RENUM");
    sell(r, 1, 201);
    server = std::make_unique<ServerProcess>(db_, std::vector<std::string>{},
                                             "127.0.0.1:" + std::to_string(port));
    ASSERT_TRUE(drained(r));
  }
  server->stop(SIGKILL);
  std::filesystem::remove_all(folder / kOfflineQueueFolder);
  auto r = start(folder, "RENUM");
  sell(r, 1, 202);
  server = std::make_unique<ServerProcess>(db_, std::vector<std::string>{},
                                           "127.0.0.1:" + std::to_string(port));
  ASSERT_TRUE(waitUntil([&] { return r.offline->link().queue().counts().refused == 1; }));
  const auto q = queued(folder);
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ(q[0].state, OfflineState::kRefused);
  EXPECT_EQ(q[0].record.itemNumbers[0], 202);
  EXPECT_EQ(stored().size(), 1u);
  ASSERT_TRUE(waitUntil([&] { return !r.offline->link().offline(); }));
  r.offline->refreshSign();
  EXPECT_EQ(r->t->numberSign, "1 sale refused by the server");
  r.offline->tellRefused();
  r.offline->tellRefused();  // told once
  int told = 0;
  for (const auto& m : r->ui.messages())
    if (m.text.find("The server refused sale RENUM/1") != std::string::npos) ++told;
  EXPECT_EQ(told, 1) << r->lastMessage();
}

}  // namespace
}  // namespace orvo::testing
