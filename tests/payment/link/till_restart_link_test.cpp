// Starting the till again: an offline start logs an operator on against the passwords the
// till last received (or, without any, leads to the server), the logon after F9 brings the
// server's operators once it answers; a till ended on a new day never brings yesterday's
// counters back. The till's own start-up, logon and sale code against the shop server.
#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "admin/shop_admin.h"
#include "dropping_proxy.h"
#include "restart_shop.h"
#include "server_process.h"
#include "serverlink/logon.h"
#include "shell/command_ids.h"
#include "shell/command_table.h"
#include "shell/startup.h"

namespace orvo::testing {
namespace {

class TillRestartLink : public RestartShop {
 public:
  void SetUp() override {
    RestartShop::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(SetOperator(db_, {2, "Bea", "1357"}).ok());
  }
  // The next logon dialog: operator 2 (one Down from operator 1) with `pin`; `name` is
  // what the dialog must show for operator 2.
  static void logonAsTwo(Till& till, std::string pin, std::string name, int* shown) {
    till.ui.onModal("pasbo2", [pin, name, shown](ScriptedDialog& d) {
      ++*shown;
      d.press(pasbo2::kDown);
      EXPECT_EQ(d.text(pasbo2::kOperator), "2 " + name);
      d.type(pasbo2::kPassword, pin);
      d.press(1);
    });
  }
};

// The server is down at start. With the passwords of orvc.cfg the operator logs on offline;
// F9 once the server is back fetches the server's operators and the server's PIN logs on.
TEST_F(TillRestartLink, AnOfflineStartLogsOnWithTheKeptPinsAndF9LogsOnWithTheServers) {
  std::atomic<int> serverPort{0};  // 0: every connection is closed at once (server down)
  DroppingProxy address([&serverPort] { return serverPort.load(); },
                        [](int) { return DroppingProxy::Fault::kNone; });
  const std::filesystem::path folder = tillFolder("till");
  writeConfig(folder, {.port = address.port(), .operatorTwoPassword = "2468"});
  Till till(folder, "TILL1");
  ASSERT_TRUE(RunStartup(*till.shell));
  ASSERT_FALSE(till.t->online);
  int logons = 0;
  logonAsTwo(till, "2468", "Manager", &logons);
  AfterSplash(*till.shell);
  EXPECT_EQ(logons, 1);
  EXPECT_EQ(+till.t->live.operatorNumber, 2);

  ServerProcess server(db_, {}, "127.0.0.1:0", (dir_ / "server.log").string());
  ASSERT_NE(server.port(), 0);
  serverPort = server.port();
  logonAsTwo(till, "1357", "Bea", &logons);
  DispatchCommand(*till.shell, cmd::kLogOff);  // F9
  EXPECT_EQ(logons, 2);
  EXPECT_TRUE(till.t->online);
  EXPECT_EQ(+till.t->live.operatorNumber, 2);
  till.t->live.setOption(kOptSkipSummary, 1);
  till.ringUp(201);
  till.payCash();
  ASSERT_EQ(stored().size(), 1u) << till.lastMessage();
  EXPECT_EQ(stored()[0].clerk, 2);
  EXPECT_EQ(logCount(folder, "Clerk: 2, Bea   Items: 1"), 1) << Slurp(folder / "bun4.dat");
}

// Without passwords in orvc.cfg and the server down, nobody can log on: the till says so
// before any logon dialog and offers the Server dialog, which connects once the server is
// up; then the server's operators log on.
TEST_F(TillRestartLink, AnOfflineStartWithoutPinsLeadsToTheServerAndThenLogsOn) {
  std::atomic<int> serverPort{0};
  DroppingProxy address([&serverPort] { return serverPort.load(); },
                        [](int) { return DroppingProxy::Fault::kNone; });
  const std::filesystem::path folder = tillFolder("till");
  writeConfig(folder, {.port = address.port()});
  Till till(folder, "TILL1");
  ASSERT_TRUE(RunStartup(*till.shell));
  ASSERT_FALSE(till.t->online);

  ServerProcess server(db_, {}, "127.0.0.1:0", (dir_ / "server.log").string());
  ASSERT_NE(server.port(), 0);
  till.ui.answer("not received the operators' passwords", kAnswerYes);
  const std::string name = "127.0.0.1:" + std::to_string(address.port());
  till.ui.onModal("editserver", [&serverPort, &server, name](ScriptedDialog& d) {
    serverPort = server.port();  // the server comes up while the cashier types its name
    d.setText(1101, name);
    d.press(1);
  });
  int logons = 0;
  logonAsTwo(till, "1357", "Bea", &logons);
  AfterSplash(*till.shell);
  EXPECT_EQ(logons, 1);
  EXPECT_TRUE(till.t->online);
  EXPECT_EQ(+till.t->live.operatorNumber, 2);
  // The choice came first, then the Server dialog, then the logon.
  std::vector<std::string> order;
  for (const auto& d : till.ui.dialogs()) order.push_back(d.name);
  EXPECT_EQ(order, (std::vector<std::string>{"editserver", "pasbo2"}));
  bool asked = false;
  for (const auto& m : till.ui.messages())
    asked = asked || m.text.find("not received the operators' passwords") != std::string::npos;
  EXPECT_TRUE(asked);
}

// A start on a new day zeroes the counters; the till is ended without its exit and started
// again the same day: the counters stay zero (and orvc.cfg holds today with them), online or
// offline.
TEST_F(TillRestartLink, ATillEndedOnANewDayNeverBringsYesterdaysCountersBack) {
  ServerProcess server(db_, {}, "127.0.0.1:0", (dir_ / "server.log").string());
  ASSERT_NE(server.port(), 0);
  for (bool online : {true, false}) {
    SCOPED_TRACE(online ? "online" : "offline");
    const std::filesystem::path folder = tillFolder(online ? "online" : "offline");
    writeConfig(folder, {.port = online ? server.port() : 1,
                         .counterDay = kToday.day - 1,
                         .cashSales = 12.00,
                         .pettyCash = -3.00});
    for (int start = 0; start < 2; ++start) {
      Till till(folder, "TILL1");
      ASSERT_TRUE(RunStartup(*till.shell));
      EXPECT_EQ(till.t->online, online);
      for (int c = 0; c < 10; ++c) EXPECT_EQ(till.t->counters[c], 0.0) << start << " " << c;
      const Kept file = kept(folder);
      EXPECT_EQ(file.counterDay, kToday.day);
      for (int c = 0; c < 10; ++c) EXPECT_EQ(file.counters[c], 0.0) << start << " " << c;
    }  // ended without its exit
  }
}

}  // namespace
}  // namespace orvo::testing
