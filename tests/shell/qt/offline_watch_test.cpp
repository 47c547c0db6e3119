// The till's keeping of its local catalogue from the start on: nothing at all while the
// switch is off; the copy made from a real server while it is on; and, from a server of the
// eleven operations only, one message and no more asking.
#include "shell/qt/offline_watch.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QWidget>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "../../server/server_process.h"
#include "doubles/scripted_ui.h"
#include "doubles/temp_folder.h"
#include "doubles/test_services.h"
#include "fixed_server/fixed_orvo_server.h"
#include "offline/local_catalogue.h"
#include "qt_test_app.h"
#include "serverlink/record_text.h"
#include "serverlink/sell_offline.h"
#include "serverlink/terminal.h"

namespace orvo::testing {
namespace {

namespace fs = std::filesystem;

class OfflineWatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestApp();
    sys.ui = &ui;
    sys.folder = folder.path();
    t.online = true;
  }
  // Runs the window thread's loop until `done` or `seconds` have passed.
  template <typename Done>
  void runFor(double seconds, Done done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done() && std::chrono::steady_clock::now() < end) {
      QCoreApplication::processEvents();
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  fs::path catalogueFile() const { return folder.path() / kLocalCatalogueFile; }

  testing_support::TempFolder folder;
  ScriptedUi ui{[](const std::string& f) { ADD_FAILURE() << f; }};
  TestServices sys;
  Terminal t{sys};
};

TEST_F(OfflineWatchTest, SwitchedOffOrOfflineItStartsNothing) {
  FixedOrvoServer older;
  WriteText(t.live.serverName, older.serverName());
  for (bool online : {true, false}) {
    t.online = online;
    t.live.setOption(kOptSellOffline, online ? 0 : 1);
    QWidget host;
    OfflineWatch watch(t, {}, &host);
    runFor(0.6, [] { return false; });
    EXPECT_TRUE(host.findChildren<QLabel*>().isEmpty());  // no line about a copy either
  }
  EXPECT_FALSE(fs::exists(catalogueFile()));
  EXPECT_TRUE(ui.messages().empty());
  std::lock_guard lock(older.service.mu);
  EXPECT_EQ(older.service.calls, (std::array<int, 11>{}));  // not a call
}

TEST_F(OfflineWatchTest, AServerWithoutTheCatalogueIsToldOnce) {
  FixedOrvoServer older;
  WriteText(t.live.serverName, older.serverName());
  t.live.setOptionLong(kOptKept3, kOfflineOn);  // this till's choice; the shop's switch is off
  OfflineWatch watch(t);
  runFor(10, [&] { return !ui.messages().empty(); });
  runFor(1.5, [] { return false; });
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_EQ(ui.messages()[0].text,
            "This server keeps no catalogue for the till: it cannot sell while the server is "
            "away.");
  EXPECT_EQ(ui.messages()[0].caption, "Orvo server");
}

TEST_F(OfflineWatchTest, OnlineAndSwitchedOnTheCatalogueIsCopiedInTheBackground) {
  testing_support::TempFolder shop;
  const std::string db = (shop.path() / "shop.db").string();
  const std::string csv = (shop.path() / "items.csv").string();
  std::ofstream(csv) << "number,description,category,retail_price\n1,Apple Juice,3,1.20\n"
                        "2,Bread,3,1.10\n";
  ASSERT_EQ(RunServerCommand({"init", "--db", db}), 0);
  ASSERT_EQ(RunServerCommand({"import-items", "--db", db, csv}), 0);
  ServerProcess server(db);
  ASSERT_NE(server.port(), 0);
  WriteText(t.live.serverName, server.address());
  t.live.setOption(kOptSellOffline, 1);
  {
    OfflineWatch watch(t);
    runFor(10, [&] {
      auto c = fs::exists(catalogueFile())
                   ? LocalCatalogue::Open(catalogueFile())
                   : Result<std::unique_ptr<LocalCatalogue>>(Status::NotFound("not yet"));
      if (!c.ok()) return false;
      auto st = (*c)->state();
      return st.ok() && st->complete;
    });
  }
  auto c = LocalCatalogue::Open(catalogueFile());
  ASSERT_TRUE(c.ok());
  auto st = (*c)->state();
  ASSERT_TRUE(st.ok());
  EXPECT_TRUE(st->complete);
  EXPECT_GT(st->items, 0);
  EXPECT_TRUE((*c)->itemByNumber(1)->has_value());
  EXPECT_EQ(st->items, 2);
  EXPECT_TRUE(ui.messages().empty());
}

// The first copy of a shop of 60 000 items, watched in the window: the quiet line counts the
// items as they come and goes once the copy is complete.
TEST_F(OfflineWatchTest, TheFirstCopyShowsItsProgressUntilComplete) {
  testing_support::TempFolder shop;
  const std::string db = (shop.path() / "shop.db").string();
  const std::string csv = (shop.path() / "items.csv").string();
  constexpr int kShopItems = 60000;
  {
    std::ofstream out(csv);
    out << "number,description,category,retail_price\n";
    for (int n = 1; n <= kShopItems; ++n) out << n << ",Item " << n << "," << n % 18 << ",1.00\n";
  }
  ASSERT_EQ(RunServerCommand({"init", "--db", db}), 0);
  ASSERT_EQ(RunServerCommand({"import-items", "--db", db, csv}), 0);
  ServerProcess server(db);
  ASSERT_NE(server.port(), 0);
  WriteText(t.live.serverName, server.address());
  t.live.setOption(kOptSellOffline, 1);

  QWidget host;
  host.resize(1024, 690);
  std::vector<std::string> seen;
  const auto line = [&host]() -> QLabel* {
    return host.findChild<QLabel*>(QStringLiteral("catalogueCopying"));
  };
  {
    OfflineWatch watch(t, {}, &host);
    ASSERT_NE(line(), nullptr);
    bool complete = false;
    runFor(60, [&] {
      if (!line()->isHidden()) {
        const std::string text = line()->text().toStdString();
        if (seen.empty() || seen.back() != text) seen.push_back(text);
      }
      if (!complete) {
        auto c = LocalCatalogue::Open(catalogueFile());
        complete = c.ok() && (*c)->state().ok() && (*c)->state()->complete;
        return false;
      }
      return line()->isHidden();  // one more look after the copy is whole
    });
    ASSERT_TRUE(complete);
    EXPECT_TRUE(line()->isHidden());
    // Placed in the strip above the item buttons, clear of the totals panel and its sign.
    EXPECT_LT(line()->geometry().right(), 500);
  }
  ASSERT_FALSE(seen.empty());
  const std::string head = "Copying the catalogue for offline selling: ";
  for (const std::string& text : seen) {
    ASSERT_EQ(text.rfind(head, 0), 0u) << text;
    std::string digits;
    for (char ch : text.substr(head.size())) {
      if (ch >= '0' && ch <= '9') digits += ch;
    }
    EXPECT_LT(std::stoll(digits), kShopItems) << text;
  }
  EXPECT_TRUE(ui.messages().empty());
}

}  // namespace
}  // namespace orvo::testing
