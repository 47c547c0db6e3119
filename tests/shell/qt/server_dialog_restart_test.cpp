// Utilities → Server against the demo shop server, then exit and start again: the till keeps
// every setting of its own and the day's counters, and its next start is online.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <vector>

#include "../../server/server_process.h"
#include "doubles/basket_views.h"
#include "doubles/fixed_clock.h"
#include "doubles/scripted_ui.h"
#include "doubles/test_services.h"
#include "platform/system/clock.h"
#include "platform/system/date_format.h"
#include "qt_test_app.h"
#include "serverlink/local_members.h"
#include "serverlink/logon.h"
#include "serverlink/orvo_client_stub.h"
#include "serverlink/record_text.h"
#include "serverlink/server_dialog.h"
#include "serverlink/terminal.h"
#include "shell/command_ids.h"
#include "shell/command_table.h"
#include "shell/qt/main_window.h"
#include "shell/startup.h"

namespace orvo {
namespace {

namespace fs = std::filesystem;

// Each terminal-local member by its offset, and the till-counter day.
struct LocalBytes {
  // The key is the member's offset in the record, so two snapshots can be compared member by
  // member and a failure can name the offset.
  std::map<std::size_t, std::vector<std::uint8_t>> bytes;
  std::int32_t counterDay = 0;
};

// The bytes are copied out, so a snapshot stays as it was when the record is changed later. The
// test relies on this to compare the record before and after the server dialog.
LocalBytes LocalsOf(const ParametersRecord& p) {
  LocalBytes out;
  for (const LocalMember& m : TerminalLocalMembers()) {
    const std::uint8_t* at = p.bytes() + m.offset;
    // Texts are kept up to their NUL; what follows it is not theirs.
    const std::size_t n =
        m.kind == LocalKind::kText ? strnlen(reinterpret_cast<const char*>(at), m.size) : m.size;
    out.bytes[m.offset].assign(at, at + n);
  }
  out.counterDay = p.tillCounterDay;
  return out;
}

// Both starts of the till share the folder, the scripted ui, the clock and the server stub held
// here, while each makes its own TestServices, Terminal and window. What the second start knows of
// the first therefore has to come through these shared parts, above all the till folder.
class ServerDialogRestart : public ::testing::Test {
 protected:
  ServerDialogRestart() {
    orvo::testing::TestApp();
    dir = fs::temp_directory_path() / ("orvo_server_dialog_" + std::to_string(::getpid()));
    // A process id can come round again, so a folder left by an earlier run is cleared before it
    // could supply an old orvc.cfg.
    fs::remove_all(dir);
    fs::create_directories(dir / "till");
  }
  ~ServerDialogRestart() override { fs::remove_all(dir); }

  void useServices(TestServices& sys) {
    sys.ui = &ui;
    sys.clock = &clock;
    sys.dates = &dates;
    sys.server = &rpc;
    sys.folder = dir / "till";
    sys.computerName = "TILL1";
  }
  // Logs on as the operator the dialog shows first, with the server's password.
  void scriptLogon(const Terminal& t) {
    // The password is read when the dialog opens, not when the script is set, so it is the one
    // t.live holds at that moment. The script keeps a reference to t, which must still exist then.
    ui.onModal("pasbo2", [&t](ScriptedDialog& d) {
      d.type(pasbo2::kPassword, ReadText(t.live.passwords[1]));
      d.press(1);
    });
  }

  fs::path dir;
  ScriptedUi ui{[](const std::string& f) { ADD_FAILURE() << f; }};
  FixedClock clock{LocalTime{2026, 12, 18, 9, 5, 0, 5}};
  EnglishDateFormatter dates;
  OrvoClientStub rpc;
};

TEST_F(ServerDialogRestart, KeepsTheTillsOwnSettingsAndCountersAcrossExitAndStart) {
  std::string out;
  ASSERT_EQ(orvo::testing::RunServerCommand({"demo", (dir / "shop").string()}, &out), 0) << out;
  // The server is started before the till's configuration is made, because that needs its address.
  // It is declared outside the inner block so that it is still running for the second start.
  orvo::testing::ServerProcess server((dir / "shop" / "shop.db").string());
  ASSERT_NE(server.port(), 0);
  ASSERT_EQ(orvo::testing::RunServerCommand(
                {"till-config", "--db", (dir / "shop" / "shop.db").string(), "--server",
                 server.address(), "--out", (dir / "till" / "orvc.cfg").string()},
                &out),
            0)
      << out;

  // Three different amounts, so a counter that is cleared or swapped with another is noticed.
  const TillCounters counters = [] {
    TillCounters c;
    c[TillCounters::kCashSales] = 100264.08;
    c[TillCounters::kChequeSales] = 265.83;
    c[TillCounters::kEftSales] = 93.58;
    return c;
  }();
  LocalBytes before;
  {
    TestServices sys;
    useServices(sys);
    Terminal t(sys);
    RecordingDisplay pole;
    TillWindow window(t, pole, ShellHooks{}, MainWindowOptions{true});
    ASSERT_TRUE(window.startUp());
    ASSERT_TRUE(t.online);
    // The logon dialog runs inside afterSplash, so its script must be in place before that call.
    scriptLogon(t);
    window.afterSplash();

    // The till's own settings, unlike what the server sends.
    t.counters = counters;
    WriteText(t.live.footer, "Thank you, till 1");
    WriteText(t.live.drawerSequence, "27,112,0,50,250");
    t.live.setOption(kOptDrawerPort, 3);
    t.live.setOptionLong(kOptPoleInUse, 0);
    t.live.setOptionLong(kOptSoundsOff, 1);
    // Taken after the settings above are changed and before the server command, so it holds the
    // values that must survive.
    before = LocalsOf(t.live);

    ui.onModal("editserver", [&server](ScriptedDialog& d) {
      d.type(serverdlg::kName, server.address());
      d.press(serverdlg::kOk);
    });
    // The command runs its dialogs before it returns, so both the server dialog and the logon are
    // scripted beforehand.
    scriptLogon(t);
    DispatchCommand(window.shell(), cmd::kServer);
    // Stops the test here if there is no message, as back() on an empty list is undefined.
    ASSERT_FALSE(ui.messages().empty());
    EXPECT_EQ(ui.messages().back().text, "Connected.");

    const LocalBytes after = LocalsOf(t.live);
    EXPECT_EQ(after.counterDay, before.counterDay);
    // The fixed clock stands at 18 December, and the counter day is the day of the month.
    EXPECT_EQ(after.counterDay, 18);
    for (const auto& [offset, bytes] : before.bytes)
      EXPECT_TRUE(after.bytes.at(offset) == bytes) << "terminal-local member " << offset;
    EXPECT_EQ(ReadText(t.live.footer), "Thank you, till 1");
    for (std::size_t i = 0; i < counters.value.size(); ++i)
      EXPECT_EQ(t.counters.value[i], counters.value[i]) << i;
    // The checks on the second start depend on what this shutdown leaves in the till folder.
    RunShutdown(window.shell());
  }

  // The next start: online, the same day, the counters and settings as they were.
  TestServices sys;
  useServices(sys);
  Terminal t(sys);
  RecordingDisplay pole;
  TillWindow window(t, pole, ShellHooks{}, MainWindowOptions{true});
  // The same ui still holds the first run's messages, so the check is that startUp adds none to
  // them.
  const std::size_t messagesBefore = ui.messages().size();
  ASSERT_TRUE(window.startUp());
  EXPECT_TRUE(t.online);
  EXPECT_EQ(ui.messages().size(), messagesBefore) << ui.messages().back().text;
  // The plus makes a temporary value, so EXPECT_EQ binds its reference to that and not to the
  // record's member.
  EXPECT_EQ(+t.live.tillCounterDay, 18);
  for (std::size_t i = 0; i < counters.value.size(); ++i)
    EXPECT_EQ(t.counters.value[i], counters.value[i]) << i;
  EXPECT_EQ(ReadText(t.live.footer), "Thank you, till 1");
  EXPECT_EQ(ReadText(t.live.drawerSequence), "27,112,0,50,250");
  EXPECT_EQ(t.live.option(kOptDrawerPort), 3);
  RunShutdown(window.shell());
}

}  // namespace
}  // namespace orvo
