#include "shell/qt/offline_watch.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "platform/ui/ui.h"
#include "serverlink/config_file.h"
#include "serverlink/orvo_client_stub.h"
#include "serverlink/sell_offline.h"
#include "serverlink/terminal.h"
#include "serverlink/till_credentials.h"

namespace orvo {

constexpr std::chrono::milliseconds kUpdaterReplyTimeout{5000};
constexpr char kNoCatalogue[] =
    "This server keeps no catalogue for the till: it cannot sell while the server is away.";

OfflineWatch::OfflineWatch(Terminal& t) : t_(t) {
  if (!t.online || !SellsOffline(t.live)) return;
  auto opened = LocalCatalogue::Open(t.sys.file(kLocalCatalogueFile));
  if (!opened.ok()) {
    t.sys.ui->messageBox(Owner::kMainWindow, opened.status().message(), "Problem");
    return;
  }
  catalogue_ = std::move(*opened);
  CatalogueUpdater::Options options;
  options.serverName.assign(t.live.serverName,
                            strnlen(t.live.serverName, sizeof t.live.serverName));
  options.keys = {t.sys.file(kConfigKeyFileName), t.sys.machineIdFile};
  rpc::RpcClientOptions link = TillLinkOptions(t.sys.folder, LinkOptionsFromEnvironment());
  // A page is answered in milliseconds; a long wait here would only hold the till's exit,
  // which waits for the page in hand.
  link.replyTimeout = std::min(link.replyTimeout, kUpdaterReplyTimeout);
  updater_ = std::make_unique<CatalogueUpdater>(std::make_unique<OrvoClientStub>(link), *catalogue_,
                                                options);
  QObject::connect(&timer_, &QTimer::timeout, [this] { check(); });
  timer_.start(std::chrono::seconds(1));
}

OfflineWatch::~OfflineWatch() {
  timer_.stop();
  updater_.reset();  // before the catalogue it writes
}

void OfflineWatch::check() {
  if (told_ || !updater_ || !updater_->progress().unsupported) return;
  told_ = true;
  timer_.stop();
  t_.sys.ui->messageBox(Owner::kMainWindow, kNoCatalogue, "Orvo server");
}

}  // namespace orvo
