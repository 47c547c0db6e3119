// Bringing the local catalogue up to date from the server: the rest of the full copy, then
// the changes after it, a page at a time, each page stored before the next is asked for.
// CatalogueUpdater does that on a thread of its own over a link of its own, so the cashier's
// calls never wait for it.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "offline/local_catalogue.h"
#include "platform/base/status.h"
#include "serverlink/server_api.h"

namespace orvo {

// The server answered that it has no such operation: it cannot fill a local catalogue.
bool IsMissingOperation(const Status& s);

struct SyncReport {
  std::int64_t pages = 0;  // pages stored by this pass
  CatalogueState state;    // as stored at the end
};

// One pass, until the server has nothing newer or `keepGoing` says stop (checked between
// pages). `progress` hears the state after each page stored. The operators' logon data is
// fetched and stored first.
Result<SyncReport> SyncCatalogue(ServerApi& server, LocalCatalogue& local,
                                 const PasswordKeyFiles& keys,
                                 const std::function<bool()>& keepGoing = {},
                                 const std::function<void(const CatalogueState&)>& progress = {});

// What the till shows of the local catalogue; read on the window thread.
struct CatalogueProgress {
  std::atomic<bool> running{false};
  std::atomic<bool> complete{false};
  std::atomic<bool> unsupported{false};  // the server has no catalogue operations
  std::atomic<std::int64_t> items{0};
};

// The quiet line the window shows while the first copy runs: "Copying the catalogue for
// offline selling: 120 000 items"; empty once the copy is complete or while no pass runs.
std::string CopyingText(bool running, bool complete, std::int64_t items);
inline std::string CopyingText(const CatalogueProgress& p) {
  return CopyingText(p.running.load(), p.complete.load(), p.items.load());
}

class CatalogueUpdater {
 public:
  struct Options {
    std::string serverName;
    std::chrono::milliseconds every{std::chrono::seconds(30)};  // between passes
    PasswordKeyFiles keys;
  };
  // `link` is this updater's own, never the window thread's.
  CatalogueUpdater(std::unique_ptr<ServerApi> link, LocalCatalogue& local, Options options);
  ~CatalogueUpdater();  // stops after the page in hand
  CatalogueUpdater(const CatalogueUpdater&) = delete;
  CatalogueUpdater& operator=(const CatalogueUpdater&) = delete;

  const CatalogueProgress& progress() const { return progress_; }
  // Asks for a pass now (after a sale while online, say) instead of at the next interval.
  void nudge();

 private:
  void run();

  std::unique_ptr<ServerApi> link_;
  LocalCatalogue& local_;
  Options options_;
  CatalogueProgress progress_;
  std::mutex mu_;
  std::condition_variable wake_;
  bool stop_ = false, nudged_ = false;
  std::thread thread_;
};

}  // namespace orvo
