// Sends the offline queue to the server once it answers again, on a thread and link of its
// own: the oldest waiting sale first, one at a time (operation 13), each marked on disk with
// the server's answer before the next goes out. A forward whose answer was lost is sent again
// as it was and answered as a replay, so each sale is stored once. While the till is offline
// with nothing waiting it asks the server for its Parameters record now and then, to see
// whether it answers again.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "offline/offline_link.h"
#include "offline/offline_queue.h"
#include "serverlink/forwarded_sale.h"
#include "serverlink/server_api.h"

namespace orvo {

// The record operation 13 sends for a kept sale, with what still waits behind it.
ForwardedSale ForwardedSaleOf(const OfflineSale& s, const QueueCounts& behind);

struct ForwardProgress {
  std::atomic<std::int64_t> forwarded{0};   // sales stored (or found stored) by this run
  std::atomic<std::int64_t> refused{0};     // sales refused by the server in this run
  std::atomic<bool> unsupported{false};     // the server has no operation 13
  std::atomic<std::int32_t> lastNumber{0};  // the server's number of the last sale stored
};

class OfflineForwarder {
 public:
  struct Options {
    std::string serverName;
    std::chrono::milliseconds retry{std::chrono::seconds(2)};  // while the server is away
  };
  // `server` is this forwarder's own link, never the window thread's.
  OfflineForwarder(std::unique_ptr<ServerApi> server, OfflineLink& till, Options options);
  ~OfflineForwarder();  // stops after the forward in hand
  OfflineForwarder(const OfflineForwarder&) = delete;
  OfflineForwarder& operator=(const OfflineForwarder&) = delete;

  const ForwardProgress& progress() const { return progress_; }
  // A sale was added or the till went offline: look now rather than at the next retry.
  void nudge();

 private:
  void run();
  // One step; false when the server could not be reached (wait before the next).
  bool step();
  bool waitFor(std::chrono::milliseconds d);

  std::unique_ptr<ServerApi> server_;
  OfflineLink& till_;
  Options options_;
  ForwardProgress progress_;
  std::mutex mu_;
  std::condition_variable wake_;
  bool stop_ = false, nudged_ = false, bound_ = false;
  std::thread thread_;
};

}  // namespace orvo
