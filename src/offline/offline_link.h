// The till's server as the cashier's code sees it while the till may sell offline: every
// call goes to the server as before, until one cannot reach it (a network failure, not a
// refusal). From then on the till is offline: items are looked up in the local catalogue,
// category button pages are built from it,
// calls that need the server's authority (customers) are refused with a message that says
// why, and sales go into the offline queue (payment/offline_commit.h). It is online again
// when the forwarder has reached the server and forwarded everything waiting.
#pragma once

#include <atomic>
#include <string>
#include <string_view>

#include "offline/local_catalogue.h"
#include "offline/offline_queue.h"
#include "platform/base/status.h"
#include "serverlink/server_api.h"

namespace orvo {

// The call did not reach the server, or its answer did not come back.
bool IsUnreachable(const Status& s);

inline constexpr char kCustomersNeedServer[] =
    "The server is away: customers cannot be looked up, added or changed until it answers "
    "again.";

class OfflineLink final : public ServerApi {
 public:
  OfflineLink(ServerApi& server, const LocalCatalogue& catalogue, OfflineQueue& queue);

  Status bind(std::string_view serverName) override;
  ORVO_OPERATION_OVERRIDES

  bool offline() const { return offline_.load(); }
  // A call could not reach the server.
  void wentOffline() { offline_.store(true); }
  // The server answered and nothing waits any more (the forwarder).
  void backOnline() { offline_.store(false); }

  // The name the server keeps this till's offline sales under: its enrolled name, else the
  // computer name (a plain link).
  const std::string& tillName() const { return tillName_; }
  void setTillName(std::string name) { tillName_ = std::move(name); }

  OfflineQueue& queue() { return queue_; }
  const LocalCatalogue& catalogue() const { return catalogue_; }

  // What shows in place of the transaction number (Windows-1252): "Offline — 3 sales
  // waiting" while offline or while sales wait; online with none waiting, the sales the
  // server refused ("1 sale refused by the server"), else nothing.
  std::string sign() const;

 private:
  // A customer call: refused while offline, and when it finds the server away.
  template <typename Call>
  Status customerCall(Call&& call);
  template <typename Server, typename Local>
  Status buttonPage(ButtonPage& io, Server&& server, Local&& local);

  ServerApi& server_;
  const LocalCatalogue& catalogue_;
  OfflineQueue& queue_;
  std::atomic<bool> offline_{false};
  std::string tillName_;
};

}  // namespace orvo
