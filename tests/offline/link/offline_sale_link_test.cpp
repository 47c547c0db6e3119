// Selling while the server is away, through the till's own code (start-up, ring-up,
// payments, refunds) against the orvo-server program over loopback: the server killed in the
// middle of a sale, what is refused offline and why, and kill -9 at each step of keeping a
// sale.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <string>

#include "admin/shop_admin.h"
#include "offline_shop.h"
#include "payment/offline_commit.h"
#include "power_cut.h"
#include "serverlink/logon.h"

namespace orvo::testing {
namespace {

class OfflineSelling : public OfflineShop {};

// The server dies before the second item is looked up, or after it, as the payment goes
// out: the sale completes offline either way, kept in the queue (marked as sent online when
// its commit went out), counted and logged under the till's own number, and no "Network
// error" is shown.
TEST_F(OfflineSelling, TheServerKilledDuringASaleTheSaleCompletesOffline) {
  const struct {
    const char* computer;
    bool beforeLookup;
  } cases[] = {{"LOOKUP", true}, {"PAYMENT", false}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.computer);
    ServerProcess server(db_);
    ASSERT_NE(server.port(), 0);
    const std::filesystem::path folder = tillFolder(k.computer);
    writeConfig(folder, {.port = server.port(), .cashSales = 1.25});
    auto r = start(folder, k.computer);
    ASSERT_TRUE(copied(r));
    Terminal& t = *r->t;
    r->ringUp(201);
    if (k.beforeLookup) server.stop(SIGKILL);
    r->ringUp(202);
    ASSERT_EQ(t.basket.lineCount(), 2) << r->lastMessage();
    if (!k.beforeLookup) server.stop(SIGKILL);
    r->payCash();

    EXPECT_EQ(t.basket.lineCount(), 0) << r->lastMessage();
    EXPECT_FALSE(saidNetworkError(*r.till)) << r->lastMessage();
    EXPECT_TRUE(r.offline->link().offline());
    r.offline->refreshSign();
    EXPECT_EQ(t.numberSign, "Offline \x97 1 sale waiting");
    const auto q = queued(folder);
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].offlineNumber, 1);
    EXPECT_EQ(q[0].state, OfflineState::kWaiting);
    EXPECT_EQ(q[0].sentOnline, !k.beforeLookup);
    EXPECT_TRUE(q[0].applied);
    EXPECT_NEAR(q[0].record.grandTotal, 10.50, 1e-6);
    EXPECT_EQ(q[0].record.itemNumbers[1], 202);
    const std::string number = std::string(k.computer) + "/1 offline";
    EXPECT_EQ(logCount(folder, "Transaction " + number + "\r\n"), 1) << Slurp(folder / "bun4.dat");
    EXPECT_NEAR(t.counters[TillCounters::kCashSales], 1.25 + 10.50, 1e-6);
    EXPECT_NEAR(kept(folder).counters[TillCounters::kCashSales], 1.25 + 10.50, 1e-6);
    EXPECT_EQ(kept(folder).next, 1);  // the server hands out numbers: none was taken
    EXPECT_FALSE(std::filesystem::exists(folder / kPendingCommitFile));
  }
}

// Offline, what needs the server's authority is refused with the reason and the basket is
// kept; a cash refund is kept like a sale.
TEST_F(OfflineSelling, OfflineWhatNeedsTheServerIsRefusedWithTheReasonAndACashRefundIsKept) {
  ServerProcess server(db_);
  ASSERT_NE(server.port(), 0);
  const std::filesystem::path folder = tillFolder("REFUSE");
  copyCatalogue(folder, "REFUSE", server.port());
  server.stop(SIGKILL);
  auto r = start(folder, "REFUSE");  // away at the start: offline from the catalogue
  Terminal& t = *r->t;
  EXPECT_TRUE(r.offline->link().offline());

  // Customer 42 asked for; offline no card or dialog of the customer's opens.
  const auto customer = [] {
    Prompts p;
    p.titled = [](std::string_view, std::string_view, std::string& key) {
      key = "42";
      return true;
    };
    p.prompt = [](std::string_view, std::string&) { return false; };
    return p;
  };
  const struct {
    const char* name;
    std::function<void(Till&)> act;
  } refused[] = {
      {"sale on account",
       [&](Till& till) { PayOnAccount(*till.payments, till.window, customer()); }},
      {"refund on credit",
       [&](Till& till) {
         till.ui.onModal("807", [](ScriptedDialog& d) {
           d.press(refundform::kCredit);
           d.press(1);
         });
         RefundBasket(*till.payments, till.window, customer());
       }},
  };
  r->ringUp(201);
  ASSERT_EQ(t.basket.lineCount(), 1) << r->lastMessage();
  for (const auto& k : refused) {
    SCOPED_TRACE(k.name);
    k.act(*r.till);
    EXPECT_EQ(r->ui.messages().back().text, kCustomersNeedServer);
    EXPECT_EQ(t.basket.lineCount(), 1);
    EXPECT_TRUE(queued(folder).empty());
  }
  // Were the customer there already, the commit itself refuses it.
  t.basket.customerNumber = 42;
  r->payCash();
  EXPECT_NE(r->ui.messages().back().text.find("a sale for a customer needs the server"),
            std::string::npos)
      << r->lastMessage();
  EXPECT_TRUE(queued(folder).empty());
  t.basket.customerNumber = 0;

  refundCash(*r.till);
  EXPECT_EQ(r->lastMessage(),
            "REFUSE/1 kept at the till: it goes to the server when it answers again. / "
            "Transaction successful");
  EXPECT_EQ(t.basket.lineCount(), 0);
  const auto q = queued(folder);
  ASSERT_EQ(q.size(), 1u);
  EXPECT_TRUE(q[0].refund);
  EXPECT_EQ(logCount(folder, "Refund: REFUSE/1 offline,"), 1) << Slurp(folder / "bun4.dat");
  EXPECT_NEAR(t.counters[TillCounters::kCashRefunds], -4.50, 1e-6);
}

// kill -9 at each point a sale kept offline passes on disk: the till started again holds
// the sale once (queue, log, counters), or, killed before the sale was whole on disk, not at
// all, and nothing half-kept.
TEST_F(OfflineSelling, KilledAtEachStepOfKeepingASaleTheTillHoldsItOnce) {
  static constexpr DiskCallStep kSteps[] = {
      {DiskCall::kFsync, ".sale.tmp"},   // written, not yet in place
      {DiskCall::kRename, ".sale"},      // kept
      {DiskCall::kFsync, "/bun4.dat"},   // logged
      {DiskCall::kRename, "/orvc.cfg"},  // counted
      {DiskCall::kFsync, "/marks"},      // marked as finished at the till
  };
  ServerProcess server(db_);
  ASSERT_NE(server.port(), 0);
  const int port = server.port();
  const std::array<const char*, 5> computers = {"CUT0", "CUT1", "CUT2", "CUT3", "CUT4"};
  for (const char* c : computers) copyCatalogue(tillFolder(c), c, port);
  server.stop(SIGKILL);

  for (std::size_t i = 0; i < std::size(kSteps); ++i) {
    SCOPED_TRACE(computers[i]);
    const std::filesystem::path folder = tillFolder(computers[i]);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      auto r = start(folder, computers[i]);
      r->ringUp(201);
      CutPowerAt(kSteps, i);
      r->payCash();
      ::_exit(3);  // the step was never reached
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;

    auto again = start(folder, computers[i]);
    const bool whole = i > 0;
    const auto q = queued(folder);
    ASSERT_EQ(q.size(), whole ? 1u : 0u);
    if (whole) {
      EXPECT_TRUE(q[0].applied);
    }
    const std::string number = std::string(computers[i]) + "/1 offline\r\n";
    EXPECT_EQ(logCount(folder, "Transaction " + number), whole ? 1 : 0)
        << Slurp(folder / "bun4.dat");
    EXPECT_EQ(logCount(folder, "Transaction "), whole ? 1 : 0);
    const double cash = 1.25 + (whole ? 4.50 : 0);
    EXPECT_NEAR(again->t->counters[TillCounters::kCashSales], cash, 1e-6);
    EXPECT_NEAR(kept(folder).counters[TillCounters::kCashSales], cash, 1e-6);
    // Started again, the next offline sale takes the next number.
    again->ringUp(202);
    again->payCash();
    const auto after = queued(folder);
    ASSERT_EQ(after.size(), whole ? 2u : 1u);
    EXPECT_EQ(after.back().offlineNumber, whole ? 2 : 1);
  }
}

// The shop gives operator 2 a new name and PIN while the till runs; the till's next pass keeps
// them with the catalogue; started again while the server is away, the till logs operator 2
// on with them, not with the older ones in orvc.cfg.
TEST_F(OfflineSelling, StartedWhileTheServerIsAwayTheOperatorsLogOnWithTheKeptLogonData) {
  ServerProcess server(db_);
  ASSERT_NE(server.port(), 0);
  ASSERT_TRUE(SetOperator(db_, {2, "Bea", "1357"}).ok());
  const std::filesystem::path folder = tillFolder("LOGON");
  writeConfig(folder, {.port = server.port(), .operatorTwoPassword = "2468"});
  {
    auto r = start(folder, "LOGON", std::chrono::milliseconds(100));
    ASSERT_TRUE(copied(r));
    ASSERT_TRUE(SetOperator(db_, {2, "Cleo", "8642"}).ok());
    auto local = LocalCatalogue::Open(folder / kLocalCatalogueFile);
    ASSERT_TRUE(local.ok());
    const PasswordKeyFiles keys{folder / kConfigKeyFileName, folder / "machine-id"};
    ASSERT_TRUE(waitUntil([&] {
      auto logon = (*local)->logon(keys);
      return logon.ok() && logon->has_value() &&
             std::string((**logon).names[1]).rfind("Cleo", 0) == 0;
    }));
  }  // ended without its exit, as by a power cut
  server.stop(SIGKILL);

  auto r = start(folder, "LOGON");
  ASSERT_FALSE(r->t->online);
  int shown = 0;
  // Any other operator 2 is not logged on: the dialog is cancelled and the till left.
  ScriptedUi& ui = r->ui;
  ui.onModal("pasbo2", [&shown, &ui](ScriptedDialog& d) {
    ++shown;
    d.press(pasbo2::kDown);
    EXPECT_EQ(d.text(pasbo2::kOperator), "2 Cleo");
    if (d.text(pasbo2::kOperator) != "2 Cleo") {
      ui.answer("No operator is logged on", kAnswerCancel);
      return d.press(2);
    }
    d.type(pasbo2::kPassword, "8642");
    d.press(1);
  });
  AfterSplash(*r->shell);
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(+r->t->live.operatorNumber, 2);
}

}  // namespace
}  // namespace orvo::testing
