// Start-up and shutdown in-process: the desktop check, the caption, the offline and online
// starts, and the failure paths that must quit without writing anything.
#include "shell/startup.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/system/date_format.h"
#include "serverlink/config_file.h"
#include "shell/command_ids.h"
#include "shell/command_table.h"
#include "shell_fixture.h"

namespace orvo::testing {
namespace {

// Adds an English date formatter and a ready-made settings file to the shell fixture. Tests that
// want a start without settings simply don't call writeUsedConfig.
class StartupTest : public ShellTest {
 protected:
  StartupTest() { services.dates = &dates; }

  // An orvc.cfg that has been used before (till-counter day set), operator 2.
  void writeUsedConfig(int counterDay = 17) {
    auto rec = std::make_unique<ParametersRecord>();
    // The record is written to disk byte for byte, so it is cleared first; otherwise padding and
    // unset members would put random bytes into the file.
    std::memset(rec.get(), 0, sizeof *rec);
    PutInitialDefaults(*rec, clock.now());
    PutDefaultOperatorNames(*rec);
    // The default 17 is the day shown by the fixed clock. Passing 0 gives the file of a till that
    // was never used.
    rec->tillCounterDay = counterDay;
    rec->operatorNumber = 2;
    WriteText(rec->serverName, "127.0.0.1:1");
    writeFile("orvc.cfg", std::string(reinterpret_cast<const char*>(rec.get()), sizeof *rec));
  }
  std::vector<std::string> texts() const {
    std::vector<std::string> v;
    for (const auto& m : ui.messages()) v.push_back(m.text + " / " + m.caption);
    return v;
  }

  EnglishDateFormatter dates;
};

TEST_F(StartupTest, DesktopWidth) {
  // Checks both sides of the limit: 799 is refused with one message, 800 passes and adds none.
  EXPECT_FALSE(CheckDesktopWidth(ui, 799));
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_EQ(ui.messages()[0].text, "Program requires desktop of at least 800 by 600");
  EXPECT_EQ(ui.messages()[0].caption, "Problem");
  EXPECT_EQ(ui.messages()[0].owner, Owner::kNone);
  EXPECT_TRUE(CheckDesktopWidth(ui, 800));
  EXPECT_EQ(ui.messages().size(), 1u);
}

TEST_F(StartupTest, Caption) {
  EXPECT_EQ(ClientCaption(9, 5, "Thursday December 17 2026"),
            "Orvo Client    09:05  Thursday December 17 2026");
  // The same text must come out when time and date are taken from the services, which needs the
  // clock and the formatter set by the fixtures.
  EXPECT_EQ(ClientCaption(services), "Orvo Client    09:05  Thursday December 17 2026");
}

TEST_F(StartupTest, MissingConfigQuitsAndWritesNothing) {
  EXPECT_FALSE(RunStartup(s()));
  EXPECT_EQ(texts(), (std::vector<std::string>{
                         "Data file orvc.cfg not present. / Fatal error",
                         "Data file orvc.cfg not present in Opendata. / Fatal error"}));
  EXPECT_EQ(view.quitCode, 0);
  // Shutdown is run even after the failed start, because it must notice this too: no settings
  // file, no log and no third message may appear.
  RunShutdown(s());
  EXPECT_TRUE(std::filesystem::is_empty(folder));
  EXPECT_EQ(ui.messages().size(), 2u);
}

TEST_F(StartupTest, UnwritableLogQuitsAndWritesNothing) {
  writeUsedConfig();
  const std::string before = readFile("orvc.cfg");
  // Root is not held back by permission bits, so a read-only folder proves nothing there. A
  // directory in the place of bun4.dat makes opening the log fail for root as well.
  const bool root = ::geteuid() == 0;
  if (root) {
    std::filesystem::create_directory(folder / "bun4.dat");  // root writes anywhere else
  } else {
    ::chmod(folder.c_str(), 0555);
  }
  EXPECT_FALSE(RunStartup(s()));
  RunShutdown(s());
  ::chmod(folder.c_str(), 0755);
  // The folder is writable again before this first assertion that can leave the test; otherwise
  // the fixture could not delete its contents.
  ASSERT_FALSE(ui.messages().empty());
  EXPECT_EQ(ui.messages().back().text, "Unable to manipulate log.");
  EXPECT_EQ(view.quitCode, 0);
  EXPECT_EQ(readFile("orvc.cfg"), before);
  if (!root) {
    EXPECT_FALSE(std::filesystem::exists(folder / "bun4.dat"));
  }
}

// A fresh file starts offline; the logon that follows the splash tries the server, which
// brings the operators and their passwords, and an operator logs on.
TEST_F(StartupTest, FreshConfigStartsOfflineAndTheLogonFetchesTheOperators) {
  writeUsedConfig(0);             // never used: offline even with a server
  t().passwordsReceived = false;  // a till that has never been online
  server.parameters = std::make_unique<ParametersRecord>();
  std::memset(server.parameters.get(), 0, sizeof(ParametersRecord));
  PutDefaultOperatorNames(*server.parameters);
  WriteText(server.parameters->passwords[2], "42");
  EXPECT_TRUE(RunStartup(s()));
  EXPECT_FALSE(t().online);
  EXPECT_EQ(server.parameterCalls, 0);
  EXPECT_TRUE(server.pageCalls.empty());
  EXPECT_NE(readFile("bun4.dat").find("09:05 17/12/2026  Switched on.\r\n"), std::string::npos);
  int logons = 0;
  scriptLogons(1, logons);
  AfterSplash(s());
  EXPECT_EQ(server.parameterCalls, 1);
  EXPECT_TRUE(t().online);
  EXPECT_EQ(logons, 1);
  EXPECT_EQ(view.quitCode, -1);
  EXPECT_TRUE(ui.messages().empty()) << texts().front();

  RunShutdown(s());
  const std::string log = readFile("bun4.dat");
  EXPECT_NE(log.find("  Switched off. \r\nOperator: 1, Administrator\r\n"), std::string::npos)
      << log;
}

// A pending.dat that is not a whole commit (a damaged disk) never blocks the till: it is kept
// aside for the shop to look at, and the start says so.
TEST_F(StartupTest, ADamagedPendingCommitIsKeptAsideWithAMessage) {
  writeUsedConfig();
  writeFile("pending.dat", "ORVOPND1 and then nothing of a commit");
  EXPECT_TRUE(RunStartup(s()));
  EXPECT_FALSE(std::filesystem::exists(folder / "pending.dat"));
  EXPECT_EQ(readFile("pending.damaged"), "ORVOPND1 and then nothing of a commit");
  bool told = false;
  for (const auto& m : ui.messages())
    told = told || (m.text.find("pending.damaged") != std::string::npos && m.caption == "Problem");
  EXPECT_TRUE(told) << texts().back();
}

TEST_F(StartupTest, OnlineStartFetchesPicturesPagesAndAsksForLogon) {
  writeUsedConfig();
  server.parameters = std::make_unique<ParametersRecord>();
  std::memset(server.parameters.get(), 0, sizeof(ParametersRecord));
  PutInitialDefaults(*server.parameters, clock.now());
  // Set in the server's record only, so the tooltips going off proves that the fetched settings
  // are applied.
  server.parameters->setOptionLong(kOptTooltipsOff, 1);
  server.pictures["STOCK3.bmp"] = "three";
  server.pages = {FakeServer::makePage(1, 4)};
  int logons = 0;
  // Two dialogs: the first password is refused, so the logon has to ask again, and the second is
  // accepted.
  scriptLogons(2, logons);

  EXPECT_TRUE(RunStartup(s()));
  EXPECT_TRUE(t().online);
  EXPECT_EQ(readFile("STOCK3.bmp"), "three");
  EXPECT_EQ(server.pageCalls.size(), 1u);
  EXPECT_EQ(t().pageItems[0], 1);
  EXPECT_FALSE(view.tooltips);
  AfterSplash(s());
  EXPECT_EQ(logons, 2);
  // Needed before the index below, where size() - 2 would wrap around on a shorter list.
  ASSERT_GE(view.captions.size(), 2u);
  EXPECT_EQ(view.captions[view.captions.size() - 2], "Orvo Retail");  // logged off, then on
  // Nothing follows the comma because the server's record never went through
  // PutDefaultOperatorNames.
  EXPECT_EQ(view.captions.back(), "Orvo Retail    Assoc: 1, ");
  EXPECT_TRUE(ui.messages().empty()) << texts().front();
}

TEST_F(StartupTest, UnwritableConfigAtExitStillLogs) {
  writeUsedConfig();
  ASSERT_TRUE(RunStartup(s()));
  // A directory that is not empty takes the place of the settings file. It can neither be opened
  // for writing nor removed like a file, so the save fails. This has to wait until the start has
  // read the real file.
  std::filesystem::remove(folder / "orvc.cfg");
  std::filesystem::create_directories(folder / "orvc.cfg" / "blocked");
  RunShutdown(s());
  ASSERT_FALSE(ui.messages().empty());
  EXPECT_EQ(ui.messages().back().text, "Unable to create orvc.cfg at end of WinMain");
  EXPECT_NE(readFile("bun4.dat").find("Switched off. \r\nOperator: 2, Manager\r\n"),
            std::string::npos);
}

TEST_F(StartupTest, InitializeConfigurationFileWritesTheDefaults) {
  writeUsedConfig();
  ASSERT_TRUE(RunStartup(s()));
  // Any value other than the default 14 will do; the command must bring 14 back.
  t().live.setOptionLong(kOptCategory, 3);
  t().paymentDialogFlag = 2;  // acts even while a payment dialog is open
  DispatchCommand(s(), cmd::kInitializeConfig);
  EXPECT_EQ(t().live.optionLong(kOptCategory), 14);
  ASSERT_FALSE(ui.messages().empty());
  EXPECT_EQ(ui.messages().back().text, "Complete");
  EXPECT_EQ(ui.messages().back().caption, "Reset");
}

TEST_F(StartupTest, ServerDialogReconnectsAndStartsOver) {
  writeUsedConfig();
  ASSERT_TRUE(RunStartup(s()));  // the server is down: offline
  server.parameters = std::make_unique<ParametersRecord>();
  std::memset(server.parameters.get(), 0, sizeof(ParametersRecord));
  server.pictures["STOCK1.bmp"] = "one";
  // The offline start asked for no page, so this entry answers the first request made after
  // reconnecting.
  server.pages = {FakeServer::makePage(30, 2)};
  int logons = 0;
  scriptLogons(1, logons);
  t().live.setOption(kOptTransferPictures, 1);  // a local member: kept across the fetch
  ui.onModal("editserver", [](ScriptedDialog& d) {
    d.setText(1101, "127.0.0.1:2");
    d.press(1);
  });
  // An open sale must not survive the change of server.
  openSale();
  DispatchCommand(s(), cmd::kServer);
  EXPECT_FALSE(saleOpen());
  EXPECT_EQ(ReadText(t().live.serverName), "127.0.0.1:2");
  // The last message is checked because the offline start has already left one in the list.
  EXPECT_EQ(ui.messages().back().text, "Connected.");
  EXPECT_EQ(readFile("STOCK1.bmp"), "one");
  EXPECT_EQ(t().pageItems[0], 30);
  EXPECT_EQ(logons, 1);
}

// The fetched record brings the server's category and code-entry mode: the selector, the
// item buttons and the totals panel are drawn again from it before anyone logs on.
TEST_F(StartupTest, ServerDialogRedrawsFromTheNewSettings) {
  writeUsedConfig();
  ASSERT_TRUE(RunStartup(s()));
  // Differs from the server's 9 below, so the expected selector repaint from 5 to 9 can only come
  // from the fetched record.
  t().live.setOptionLong(kOptCategory, 5);
  t().live.setOptionLong(kOptCodeEntry, 2);
  server.parameters = std::make_unique<ParametersRecord>();
  std::memset(server.parameters.get(), 0, sizeof(ParametersRecord));
  server.parameters->setOptionLong(kOptCategory, 9);
  server.pagesDown = true;  // no page: only the redraw shows the new state
  struct Counts {
    int totals = 0, items = 0;
    std::size_t selector = 0;
  } atDialog, atLogon;
  // Called inside the two dialogs, so the difference between the snapshots covers just the time
  // between confirming the server and being asked to log on. Repaints made by the start or by the
  // logon itself are left out.
  auto counts = [this] {
    return Counts{view.totalsRepaints, view.itemRepaints, view.selectorRepaints.size()};
  };
  ui.onModal("editserver", [&](ScriptedDialog& d) {
    atDialog = counts();
    d.setText(1101, "127.0.0.1:2");
    d.press(1);
  });
  ui.onModal("pasbo2", [&](ScriptedDialog& d) {
    atLogon = counts();
    d.press(1);  // operator 1, empty password
  });
  DispatchCommand(s(), cmd::kServer);
  EXPECT_EQ(t().live.optionLong(kOptCategory), 9);
  EXPECT_GT(atLogon.totals, atDialog.totals);
  EXPECT_GT(atLogon.items, atDialog.items);
  ASSERT_GT(atLogon.selector, atDialog.selector);
  // The earlier count is the index of the first repaint after the server dialog: with 3 recorded
  // by then, entry 3 is the new one.
  EXPECT_EQ(view.selectorRepaints[atDialog.selector], (std::pair<int, int>{5, 9}));
}

TEST_F(StartupTest, UnreachableServerStartsOffline) {
  writeUsedConfig();
  EXPECT_TRUE(RunStartup(s()));
  EXPECT_FALSE(t().online);
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_EQ(ui.messages()[0].text, "Unable to contact server, using defaults.");
  // Once the settings cannot be fetched, neither button pages nor pictures may be asked for.
  EXPECT_TRUE(server.pageCalls.empty());
  EXPECT_TRUE(server.chunkCalls.empty());
  EXPECT_EQ(std::int64_t{t().live.operatorNumber}, 2);  // the operator of orvc.cfg stays logged on
}

}  // namespace
}  // namespace orvo::testing
