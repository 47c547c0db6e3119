// Everything a till that sells while its server is away runs beside the cashier: the local
// catalogue and its updater, the offline queue, the offline link put in front of the server
// link, and the forwarder. Made only when the till is set to sell offline and either its
// server answered at the start or a local catalogue is there from before; with the switch
// off nothing of it exists and the till is as it always was.
#pragma once

#include <memory>
#include <set>
#include <string>

#include "offline/catalogue_sync.h"
#include "offline/local_catalogue.h"
#include "offline/offline_forwarder.h"
#include "offline/offline_link.h"
#include "offline/offline_queue.h"
#include "platform/rpc/rpc_client.h"
#include "serverlink/server_api.h"

namespace orvo {

struct Terminal;

class OfflineTill {
 public:
  struct Links {
    // Each makes a new link of its own to the server (the forwarder's and the updater's).
    std::function<std::unique_ptr<ServerApi>()> make;
    std::chrono::milliseconds retry{std::chrono::seconds(2)};
    std::chrono::milliseconds catalogueEvery{std::chrono::seconds(30)};
  };
  // Null when the till does not sell offline (or cannot: the problem told).
  static std::unique_ptr<OfflineTill> Start(Terminal& t, Links links);
  ~OfflineTill();  // the server link is the window's own again
  OfflineTill(const OfflineTill&) = delete;
  OfflineTill& operator=(const OfflineTill&) = delete;

  OfflineLink& link() { return *link_; }
  OfflineForwarder& forwarder() { return *forwarder_; }
  const CatalogueUpdater* updater() const { return updater_.get(); }

  // Tells the cashier, once each, of the sales the server refused (kept, never dropped).
  void tellRefused();

  // The sign in place of the transaction number, and the next number after the sales the
  // server has numbered since, brought up to date; true when either changed.
  bool refreshSign();

 private:
  explicit OfflineTill(Terminal& t) : t_(t) {}

  Terminal& t_;
  ServerApi* server_ = nullptr;  // the window's own link, behind link_
  std::unique_ptr<LocalCatalogue> catalogue_;
  std::unique_ptr<OfflineQueue> queue_;
  std::unique_ptr<OfflineLink> link_;
  std::unique_ptr<CatalogueUpdater> updater_;
  std::unique_ptr<OfflineForwarder> forwarder_;
  std::set<std::int32_t> toldRefused_;
  std::int64_t refusedSeen_ = -1;  // the forwarder's count when last looked
};

// The links of the real program: new client stubs with the till's credentials.
OfflineTill::Links TillOfflineLinks(const Terminal& t);

}  // namespace orvo
