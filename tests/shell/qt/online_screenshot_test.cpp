// The till as a shop runs it: started online against the demo shop server, it fetches its
// settings, the stock pictures and the first page of item buttons with their pictures; a few
// items are rung up through the server. Saved as build/screenshots/till_online_1024x712.png.
#include <gtest/gtest.h>

#include <QImage>
#include <QListWidget>
#include <filesystem>

#include "../../server/server_process.h"
#include "basket/basket_commands.h"
#include "doubles/basket_views.h"
#include "doubles/fixed_clock.h"
#include "doubles/scripted_ui.h"
#include "doubles/test_services.h"
#include "platform/system/clock.h"
#include "platform/system/date_format.h"
#include "qt_test_app.h"
#include "serverlink/orvo_client_stub.h"
#include "serverlink/terminal.h"
#include "shell/qt/client_area.h"
#include "shell/qt/main_window.h"

namespace orvo {
namespace {

namespace fs = std::filesystem;

TEST(OnlineScreenshot, TillAgainstTheDemoShop) {
  orvo::testing::TestApp();
  const fs::path dir =
      fs::temp_directory_path() / ("orvo_online_shot_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "till");
  std::string out;
  ASSERT_EQ(orvo::testing::RunServerCommand({"demo", (dir / "shop").string()}, &out), 0) << out;
  orvo::testing::ServerProcess server((dir / "shop" / "shop.db").string());
  ASSERT_NE(server.port(), 0);
  ASSERT_EQ(orvo::testing::RunServerCommand(
                {"till-config", "--db", (dir / "shop" / "shop.db").string(), "--server",
                 server.address(), "--out", (dir / "till" / "orvc.cfg").string()},
                &out),
            0)
      << out;

  ScriptedUi ui([](const std::string& f) { ADD_FAILURE() << f; });
  FixedClock clock{LocalTime{2026, 12, 18, 9, 5, 0, 5}};
  EnglishDateFormatter dates;
  OrvoClientStub rpc;
  TestServices sys;
  sys.ui = &ui;
  sys.clock = &clock;
  sys.dates = &dates;
  sys.server = &rpc;
  sys.folder = dir / "till";
  sys.computerName = "TILL1";
  Terminal t(sys);
  {
    RecordingDisplay pole;
    TillWindow window(t, pole, ShellHooks{}, MainWindowOptions{true});
    ASSERT_TRUE(window.startUp());
    EXPECT_TRUE(t.online);
    EXPECT_TRUE(fs::exists(dir / "till" / "STOCK24.bmp"));
    EXPECT_GT(t.pageItems[0], 0);  // the first page came from the server

    t.live.setOptionLong(kOptSoundsOff, 1);
    for (std::int64_t number : {101, 201, 203}) AddItem(window.shell().sale, number);
    EXPECT_EQ(window.basketList().count(), 3);
    window.setEntryText("202");

    window.resize(kMaxWindowWidth, kMaxWindowHeight);
    window.show();
    QCoreApplication::processEvents();
    window.client().repaint();
    QCoreApplication::processEvents();
    const QImage shot = window.grab().toImage();
    EXPECT_TRUE(shot.save(orvo::testing::ScreenshotPath("till_online_1024x712")));
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace orvo
