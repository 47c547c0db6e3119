// The link shop for tills that sell while the server is away: a till started as the program
// starts it, with its offline parts (shell/offline_till.h) on links of their own to the
// server, and what its offline queue holds.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

#include "offline/offline_queue.h"
#include "restart_shop.h"
#include "server_process.h"
#include "serverlink/sell_offline.h"
#include "shell/offline_till.h"
#include "shell/startup.h"

namespace orvo::testing {

class OfflineShop : public RestartShop {
 protected:
  struct Running {
    std::unique_ptr<Till> till;
    std::unique_ptr<OfflineTill> offline;
    Till* operator->() { return till.get(); }
  };

  // A till started in `folder` and set to sell offline (this till's own choice).
  static Running start(const std::filesystem::path& folder, const char* computer,
                       std::chrono::milliseconds catalogueEvery = std::chrono::seconds(30)) {
    Running r;
    r.till = std::make_unique<Till>(folder, computer, std::chrono::milliseconds(1500));
    EXPECT_TRUE(RunStartup(*r.till->shell));
    Terminal& t = *r.till->t;
    t.live.setOption(kOptSkipSummary, 1);
    t.live.setOptionLong(kOptAutoReceipt, 0);
    t.live.setOptionLong(kOptSoundsOff, 1);
    t.live.setOptionLong(kOptKept3, kOfflineOn);
    OfflineTill::Links links = TillOfflineLinks(t);
    links.retry = std::chrono::milliseconds(50);
    links.catalogueEvery = catalogueEvery;
    r.offline = OfflineTill::Start(t, links);
    EXPECT_NE(r.offline, nullptr);
    return r;
  }

  static bool waitUntil(const std::function<bool()>& done, double seconds = 10) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
  }
  static bool copied(Running& r) {
    return waitUntil([&] {
      return r.offline->updater() != nullptr && r.offline->updater()->progress().complete.load();
    });
  }

  // A till in `folder` naming the server at `port` that has copied the catalogue (and stopped).
  static void copyCatalogue(const std::filesystem::path& folder, const char* computer, int port) {
    writeConfig(folder, {.port = port, .cashSales = 1.25});
    auto r = start(folder, computer);
    ASSERT_TRUE(copied(r));
  }

  // What the till's offline queue holds on disk (read anew).
  static std::vector<OfflineSale> queued(const std::filesystem::path& folder) {
    auto q = OfflineQueue::Read(folder / kOfflineQueueFolder);
    return q.ok() ? (*q)->all() : std::vector<OfflineSale>{};
  }
  static bool saidNetworkError(const Till& till) {
    for (const auto& m : till.ui.messages())
      if (m.text.find("Network error") != std::string::npos) return true;
    return false;
  }
};

}  // namespace orvo::testing
