// A commit whose answer the till never saw, then the till stopped and started again: the
// started till settles it before anything else, so the server holds each sale once and the
// till's log and counters hold it once. The till's own code (start-up, ring-up, payments,
// refunds, account sales) against the shop server over loopback: a hung server (SIGSTOP,
// the till ended, SIGCONT), a request that never arrived, and kill -9 at each step on disk.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "admin/shop_admin.h"
#include "dropping_proxy.h"
#include "payment/commit_settle.h"
#include "power_cut.h"
#include "restart_shop.h"
#include "server_process.h"
#include "serverlink/logon.h"
#include "shell/command_ids.h"
#include "shell/command_table.h"
#include "shell/startup.h"

namespace orvo::testing {
namespace {

class PendingCommitLink : public RestartShop {
 protected:
  // A till started in `folder` as the program starts it, ready to sell.
  static std::unique_ptr<Till> start(const std::filesystem::path& folder, const char* computer,
                                     std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
    auto till = std::make_unique<Till>(folder, computer, timeout);
    EXPECT_TRUE(RunStartup(*till->shell));
    till->t->live.setOption(kOptSkipSummary, 1);
    till->t->live.setOptionLong(kOptAutoReceipt, 0);
    till->t->live.setOptionLong(kOptSoundsOff, 1);
    return till;
  }
  bool waitForRows(std::size_t n) {
    for (int i = 0; i < 100; ++i) {
      if (stored().size() >= n) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  static bool saidSettled(const Till& till, const std::string& what) {
    for (const auto& m : till.ui.messages())
      if (m.caption == "Transaction settled" && m.text.find(what) != std::string::npos) return true;
    return false;
  }
};

// One kind of commit: how the cashier makes it (`hang` stops the server just before it goes
// out), and what it leaves at the till and the server.
struct Kind {
  const char* name;
  std::function<void(Till&, const std::function<void()>& hang)> commit;
  const char* logHead;  // the log entry's head, with the number after it
  int counter;          // the counter it moves, -1 none
  double amount;        // by how much
  std::int64_t stockAfter;
  double balanceAfter;
};

const Kind kKinds[] = {
    {"cash sale",
     [](Till& t, const std::function<void()>& hang) {
       hang();
       t.payCash();
     },
     "Transaction ", TillCounters::kCashSales, 4.50, 9, 90.00},
    {"cash refund",
     [](Till& t, const std::function<void()>& hang) {
       hang();
       RestartShop::refundCash(t);
     },
     "Refund: ", TillCounters::kCashRefunds, -4.50, 11, 90.00},
    {"sale on credit",
     [](Till& t, const std::function<void()>& hang) { RestartShop::payOnCredit(t, hang); },
     "Sale: ", -1, 0, 9, 94.50},
};

// The server hangs while the till waits for its answer; "Network error"; the till is ended
// (switched off and on) while the server is still stopped; the server resumes and stores the
// commit; the till started again settles it: stored once (its answer a replay), logged and
// counted once, the next number after it, and the cashier told which commit it was.
TEST_F(PendingCommitLink, AHungServerAndATillEndedMeanwhileStoreAndCountEachCommitOnce) {
  ServerProcess server(db_, {}, "127.0.0.1:0", (dir_ / "server.log").string());
  ASSERT_NE(server.port(), 0);
  for (const Kind& k : kKinds) {
    SCOPED_TRACE(k.name);
    const std::filesystem::path folder = tillFolder(k.name);
    writeConfig(folder, {.port = server.port()});
    const std::size_t rowsBefore = stored().size();
    const std::int64_t stockBefore = stock(201);
    const double balanceBefore = balance();
    {
      auto till = start(folder, k.name, std::chrono::milliseconds(800));
      till->ringUp(201);
      ASSERT_EQ(till->t->basket.lineCount(), 1) << till->lastMessage();
      k.commit(*till, [&server] { ASSERT_EQ(::kill(server.pid(), SIGSTOP), 0); });
      EXPECT_EQ(till->lastMessage(), "Network error / Problem");
      EXPECT_EQ(till->t->basket.lineCount(), 1);
    }  // ended without its exit, as by a power cut
    ::kill(server.pid(), SIGCONT);
    ASSERT_TRUE(waitForRows(rowsBefore + 1));

    auto again = start(folder, k.name);
    const auto rows = stored();
    ASSERT_EQ(rows.size(), rowsBefore + 1);
    const TransactionRow& row = rows[0];
    EXPECT_EQ(row.replays, 1);
    const std::string number = std::to_string(row.number);
    EXPECT_TRUE(saidSettled(*again, "is stored by the server as number " + number))
        << again->lastMessage();
    EXPECT_EQ(logCount(folder, k.logHead + number), 1) << Slurp(folder / "bun4.dat");
    EXPECT_EQ(again->t->live.nextTransactionNumber, row.number + 1);
    const Kept file = kept(folder);
    EXPECT_EQ(file.next, row.number + 1);
    for (int c = 0; c < 10; ++c) {
      const double want = c == k.counter ? k.amount : 0.0;
      EXPECT_NEAR(again->t->counters[c], want, 1e-6) << "counter " << c;
      EXPECT_NEAR(file.counters[c], want, 1e-6) << "orvc.cfg counter " << c;
    }
    EXPECT_EQ(stock(201) - stockBefore, k.stockAfter - 10);
    EXPECT_NEAR(balance() - balanceBefore, k.balanceAfter - 90.00, 1e-6);
    EXPECT_FALSE(std::filesystem::exists(folder / kPendingCommitFile));
    // A third start finds nothing left to settle.
    auto third = start(folder, k.name);
    EXPECT_FALSE(saidSettled(*third, ""));
    EXPECT_EQ(stored().size(), rowsBefore + 1);
  }
}

// The call never reaches the server and the till is ended: the started till sends the commit
// then, and it is stored as a new sale, once.
TEST_F(PendingCommitLink, ACommitThatNeverArrivedIsStoredOnceWhenTheTillStartsAgain) {
  ServerProcess server(db_, {}, "127.0.0.1:0", (dir_ / "server.log").string());
  ASSERT_NE(server.port(), 0);
  const int port = server.port();
  std::atomic<bool> drop{true};
  DroppingProxy proxy([port] { return port; },
                      [&drop](int) {
                        return drop ? DroppingProxy::Fault::kDropRequest
                                    : DroppingProxy::Fault::kNone;
                      });
  const std::filesystem::path folder = tillFolder("till");
  writeConfig(folder, {.port = proxy.port()});
  {
    auto till = start(folder, "TILL1");
    till->ringUp(201);
    till->ringUp(202);
    till->payCash();
    EXPECT_EQ(till->lastMessage(), "Network error / Problem");
  }
  EXPECT_TRUE(stored().empty());
  drop = false;
  auto again = start(folder, "TILL1");
  const auto rows = stored();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].replays, 0);
  EXPECT_NEAR(rows[0].paidCash, 10.50, 1e-6);
  EXPECT_TRUE(saidSettled(*again, "is stored by the server as number"));
  EXPECT_EQ(logCount(folder, "Transaction " + std::to_string(rows[0].number) + "\r\n"), 1);
  EXPECT_NEAR(again->t->counters[TillCounters::kCashSales], 10.50, 1e-6);
  EXPECT_NEAR(kept(folder).counters[TillCounters::kCashSales], 10.50, 1e-6);
  EXPECT_EQ(stock(201), 9);
  EXPECT_EQ(stock(202), 9);
  // The next sale goes under the next number, not the one the pending sale was proposed as.
  again->ringUp(201);
  again->payCash();
  ASSERT_EQ(stored().size(), 2u);
  EXPECT_EQ(stored()[0].number, rows[0].number + 1);
  EXPECT_NEAR(again->t->counters[TillCounters::kCashSales], 15.00, 1e-6);
}

// The till is ended with a sale pending and started while the server is down: it says the
// sale waits, logs on offline, and settles the sale when the logon after F9 reaches the
// server again, before the operator sells anything.
TEST_F(PendingCommitLink, APendingSaleIsSettledWhenTheTillReconnects) {
  ASSERT_TRUE(SetOperator(db_, {2, "Bea", "1357"}).ok());
  std::atomic<int> serverPort{0};
  std::atomic<bool> drop{true};
  DroppingProxy proxy([&serverPort] { return serverPort.load(); },
                      [&drop](int) {
                        return drop ? DroppingProxy::Fault::kDropRequest
                                    : DroppingProxy::Fault::kNone;
                      });
  const std::filesystem::path folder = tillFolder("till");
  writeConfig(folder, {.port = proxy.port()});
  ServerProcess server(db_, {}, "127.0.0.1:0", (dir_ / "server.log").string());
  ASSERT_NE(server.port(), 0);
  serverPort = server.port();
  {
    auto till = start(folder, "TILL1");  // online: the operators' PINs reach orvc.cfg
    till->ringUp(201);
    till->payCash();
    EXPECT_EQ(till->lastMessage(), "Network error / Problem");
  }
  serverPort = 0;  // down
  drop = false;
  auto again = start(folder, "TILL1");
  ASSERT_FALSE(again->t->online);
  bool waits = false;
  for (const auto& m : again->ui.messages())
    waits = waits || (m.caption == "Transaction pending" &&
                      m.text.find("will be settled with the server") != std::string::npos);
  EXPECT_TRUE(waits) << again->lastMessage();
  const auto logon = [&again] {
    again->ui.onModal("pasbo2", [](ScriptedDialog& d) {
      d.press(pasbo2::kDown);
      d.type(pasbo2::kPassword, "1357");
      d.press(1);
    });
  };
  logon();
  AfterSplash(*again->shell);  // offline, against the kept PIN
  EXPECT_EQ(+again->t->live.operatorNumber, 2);
  EXPECT_TRUE(stored().empty());

  serverPort = server.port();  // back
  logon();
  DispatchCommand(*again->shell, cmd::kLogOff);  // F9
  EXPECT_TRUE(again->t->online);
  const auto rows = stored();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_TRUE(
      saidSettled(*again, "is stored by the server as number " + std::to_string(rows[0].number)))
      << again->lastMessage();
  EXPECT_NEAR(again->t->counters[TillCounters::kCashSales], 4.50, 1e-6);
  EXPECT_FALSE(std::filesystem::exists(folder / kPendingCommitFile));
}

// The pending sale never reached the server, and by the restart its item is sold out: the
// server refuses it, the till says so and counts and logs nothing, and nothing stays pending.
TEST_F(PendingCommitLink, APendingSaleTheServerRefusesAtTheRestartIsReportedAndDropped) {
  std::atomic<int> serverPort{0};
  std::atomic<bool> drop{true};
  DroppingProxy proxy([&serverPort] { return serverPort.load(); },
                      [&drop](int) {
                        return drop ? DroppingProxy::Fault::kDropRequest
                                    : DroppingProxy::Fault::kNone;
                      });
  const std::filesystem::path folder = tillFolder("till");
  writeConfig(folder, {.port = proxy.port(), .cashSales = 2.00});
  {
    ServerProcess server(db_, {}, "127.0.0.1:0", (dir_ / "server.log").string());
    ASSERT_NE(server.port(), 0);
    serverPort = server.port();
    auto till = start(folder, "TILL1");
    till->ringUp(201);
    till->payCash();
    EXPECT_EQ(till->lastMessage(), "Network error / Problem");
  }  // the till and the server stop
  {
    auto c = Connection::open(db_, SqliteDb::Mode::kReadWrite);
    ASSERT_TRUE(c->sqlite()->exec("UPDATE item_stock SET stock = 0 WHERE number = 201").ok());
  }
  ServerProcess server(db_, {}, "127.0.0.1:0", (dir_ / "server.log").string());
  ASSERT_NE(server.port(), 0);
  serverPort = server.port();
  drop = false;
  auto again = start(folder, "TILL1");
  EXPECT_TRUE(stored().empty());
  EXPECT_TRUE(saidSettled(*again, "was refused by the server (Inventory item out of stock)"))
      << again->lastMessage();
  EXPECT_NEAR(again->t->counters[TillCounters::kCashSales], 2.00, 1e-6);
  EXPECT_EQ(logCount(folder, "Transaction "), 0);
  EXPECT_FALSE(std::filesystem::exists(folder / kPendingCommitFile));
}

// A credit sale whose answer is lost: the server holds it (balance 94.50). Paid again, the
// "Customer transaction" dialog shows the balances before the sale and after it once, as the
// server keeps them, not the server's new balance as the previous one.
TEST_F(PendingCommitLink, ARetriedCreditSaleShowsTheBalancesOfOneCharge) {
  ServerProcess server(db_, {}, "127.0.0.1:0", (dir_ / "server.log").string());
  ASSERT_NE(server.port(), 0);
  const int port = server.port();
  DroppingProxy proxy([port] { return port; },
                      [](int call) {
                        return call == 0 ? DroppingProxy::Fault::kDropReply
                                         : DroppingProxy::Fault::kNone;
                      });
  const std::filesystem::path folder = tillFolder("till");
  writeConfig(folder, {.port = proxy.port()});
  auto till = start(folder, "TILL1");
  till->ringUp(201);
  payOnCredit(*till);
  EXPECT_EQ(till->lastMessage(), "Network error / Problem");
  ASSERT_NEAR(balance(), 94.50, 1e-6);  // stored; the till was not told

  std::string previous, after;
  till->ui.onModal("806", [&](ScriptedDialog& d) {
    previous = d.text(account::kPreviousBalance);
    after = d.text(account::kBalance);
    d.press(account::kCredit);
  });
  PayOnAccount(*till->payments, till->window, CustomerPrompt(*till));
  EXPECT_EQ(previous, "90.00");
  EXPECT_EQ(after, "94.50");
  ASSERT_EQ(stored().size(), 1u);
  EXPECT_EQ(stored()[0].replays, 1);
  EXPECT_NEAR(stored()[0].balanceBefore, 90.00, 1e-6);
  EXPECT_NEAR(balance(), 94.50, 1e-6);
}

// A power cut at each point the commit passes on disk (the till dies by kill -9 there): the
// started till holds the sale once in its log and counters, the server once.
TEST_F(PendingCommitLink, KilledAtEachStepOfACommitTheTillHoldsTheSaleOnce) {
  ServerProcess server(db_, {}, "127.0.0.1:0", (dir_ / "server.log").string());
  ASSERT_NE(server.port(), 0);
  const struct {
    DiskStep step;
    const char* computer;
    bool told;  // the started till has something to settle
  } steps[] = {
      {DiskStep::kRecordKept, "STEP1", true}, {DiskStep::kAnswerKept, "STEP2", true},
      {DiskStep::kLogged, "STEP3", true},     {DiskStep::kFiguresKept, "STEP4", true},
      {DiskStep::kSettled, "STEP5", false},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.computer);
    const std::filesystem::path folder = tillFolder(s.computer);
    writeConfig(folder, {.port = server.port(), .cashSales = 1.25});
    const std::size_t rowsBefore = stored().size();
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      auto till = start(folder, s.computer);
      CutPowerAt(s.step);
      till->ringUp(201);
      till->payCash();
      ::_exit(3);  // the step was never reached
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;

    auto again = start(folder, s.computer);
    const auto rows = stored();
    ASSERT_EQ(rows.size(), rowsBefore + 1);
    EXPECT_EQ(rows[0].computer, s.computer);
    const std::string number = std::to_string(rows[0].number);
    EXPECT_EQ(saidSettled(*again, ""), s.told) << again->lastMessage();
    if (s.told) {
      EXPECT_NE(again->lastMessage().find(number), std::string::npos) << again->lastMessage();
    }
    EXPECT_EQ(logCount(folder, "Transaction " + number + "\r\n"), 1) << Slurp(folder / "bun4.dat");
    EXPECT_EQ(logCount(folder, "Transaction "), 1);
    EXPECT_NEAR(again->t->counters[TillCounters::kCashSales], 1.25 + 4.50, 1e-6);
    EXPECT_NEAR(kept(folder).counters[TillCounters::kCashSales], 1.25 + 4.50, 1e-6);
    EXPECT_EQ(again->t->live.nextTransactionNumber, rows[0].number + 1);
    EXPECT_EQ(kept(folder).next, rows[0].number + 1);
    EXPECT_FALSE(std::filesystem::exists(folder / kPendingCommitFile));
  }
  EXPECT_EQ(stock(201), 5);
}

}  // namespace
}  // namespace orvo::testing
