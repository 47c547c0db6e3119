// Starting and stopping the parts of offline selling, and the sign.
#include "shell/offline_till.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "payment/offline_commit.h"
#include "platform/base/cp1252.h"
#include "platform/base/number_text.h"
#include "platform/system/work_files.h"
#include "platform/tls/shop_authority.h"
#include "platform/ui/ui.h"
#include "serverlink/config_file.h"
#include "serverlink/orvo_client_stub.h"
#include "serverlink/sell_offline.h"
#include "serverlink/terminal.h"
#include "serverlink/till_credentials.h"

namespace orvo {
namespace {

constexpr std::chrono::milliseconds kBackgroundReplyTimeout{5000};

std::string ServerName(const Terminal& t) {
  return std::string(t.live.serverName, strnlen(t.live.serverName, sizeof t.live.serverName));
}

PasswordKeyFiles Keys(const Terminal& t) {
  return {t.sys.file(kConfigKeyFileName), t.sys.machineIdFile};
}

// Started without the server: the operators log on with the logon data kept with the
// catalogue, which is as new as the last pass that reached the server.
void TakeLocalLogon(Terminal& t, const LocalCatalogue& catalogue) {
  Result<std::optional<OperatorLogon>> logon = catalogue.logon(Keys(t));
  if (!logon.ok() || !logon->has_value()) return;
  const OperatorLogon& l = **logon;
  std::memcpy(t.live.operatorNames, l.names, sizeof l.names);
  std::memcpy(t.live.passwords, l.passwords, sizeof l.passwords);
  std::memcpy(t.live.logonListAndFont, l.hidden, sizeof l.hidden);
}

// An enrolled till is known to the server by its certificate's name, a plain one by its
// computer name.
std::string TillName(const Terminal& t) {
  Result<Bytes> pem = ReadWholeFileBytes(t.sys.file("till.pem"));
  if (pem.ok()) {
    Result<tls::PeerCertificate> cert =
        tls::DescribeCertificate(std::string(pem->begin(), pem->end()));
    if (cert.ok() && !cert->commonName.empty()) return Utf8ToCp1252(cert->commonName);
  }
  return t.sys.computerName;
}

}  // namespace

OfflineTill::Links TillOfflineLinks(const Terminal& t) {
  OfflineTill::Links links;
  const std::filesystem::path folder = t.sys.folder;
  links.make = [folder]() -> std::unique_ptr<ServerApi> {
    rpc::RpcClientOptions link = TillLinkOptions(folder, LinkOptionsFromEnvironment());
    // A background call is answered in milliseconds; a long wait would only hold the exit.
    link.replyTimeout = std::min(link.replyTimeout, kBackgroundReplyTimeout);
    return std::make_unique<OrvoClientStub>(link);
  };
  return links;
}

std::unique_ptr<OfflineTill> OfflineTill::Start(Terminal& t, Links links) {
  if (!SellsOffline(t.live)) return nullptr;
  const std::filesystem::path file = t.sys.file(kLocalCatalogueFile);
  std::error_code ec;
  // Away at the start with no catalogue from before: there is nothing to sell from.
  if (!t.online && !std::filesystem::exists(file, ec)) return nullptr;
  std::unique_ptr<OfflineTill> till(new OfflineTill(t));
  auto catalogue = LocalCatalogue::Open(file);
  if (!catalogue.ok()) {
    t.sys.ui->messageBox(Owner::kMainWindow, catalogue.status().message(), "Problem");
    return nullptr;
  }
  till->catalogue_ = std::move(*catalogue);
  auto queue = OfflineQueue::Open(t.sys.file(kOfflineQueueFolder));
  if (!queue.ok()) {
    t.sys.ui->messageBox(Owner::kMainWindow, queue.status().message(), "Problem");
    return nullptr;
  }
  till->queue_ = std::move(*queue);
  for (const std::string& name : till->queue_->damaged())
    t.sys.ui->messageBox(Owner::kMainWindow,
                         "The offline sale kept in " + name +
                             " cannot be read: it was set aside for the shop to look at.",
                         "Problem");

  till->server_ = t.sys.server;
  till->link_ = std::make_unique<OfflineLink>(*t.sys.server, *till->catalogue_, *till->queue_);
  till->link_->setTillName(TillName(t));
  t.sys.server = till->link_.get();
  if (!t.online) {
    till->link_->wentOffline();
    TakeLocalLogon(t, *till->catalogue_);
  }
  // Kept but perhaps not counted and logged when the till stopped.
  FinishOfflineSales(t);

  const std::string server = ServerName(t);
  CatalogueUpdater::Options updates;
  updates.serverName = server;
  updates.keys = Keys(t);
  updates.every = links.catalogueEvery;
  till->updater_ = std::make_unique<CatalogueUpdater>(links.make(), *till->catalogue_, updates);
  OfflineForwarder::Options forwards;
  forwards.serverName = server;
  forwards.retry = links.retry;
  till->forwarder_ = std::make_unique<OfflineForwarder>(links.make(), *till->link_, forwards);
  till->refreshSign();
  return till;
}

OfflineTill::~OfflineTill() {
  forwarder_.reset();
  updater_.reset();
  if (server_ != nullptr && t_.sys.server == link_.get()) t_.sys.server = server_;
  t_.numberSign.clear();
}

void OfflineTill::tellRefused() {
  const std::int64_t seen = forwarder_->progress().refused.load();
  if (seen == refusedSeen_) return;
  refusedSeen_ = seen;
  for (const OfflineSale& s : link_->queue().all()) {
    if (s.state != OfflineState::kRefused || !toldRefused_.insert(s.offlineNumber).second) continue;
    t_.sys.ui->messageBox(
        Owner::kMainWindow,
        CFormat("The server refused %s %s, %s (answer %d): it stays at the till, marked "
                "refused by the server.",
                s.refund ? "refund" : "sale", OfflineSaleNumber(t_, s.offlineNumber).c_str(),
                FormatMoney(s.record.grandTotal).c_str(), static_cast<int>(s.answer)),
        "Offline");
  }
}

bool OfflineTill::refreshSign() {
  // A server that keeps no catalogue: no offline selling (nothing to sell from), the window's
  // own link as it was, unless sales already wait.
  if (t_.sys.server == link_.get() && updater_->progress().unsupported.load() &&
      !link_->offline() && link_->queue().counts().waiting == 0)
    t_.sys.server = server_;
  bool changed = false;
  // The server numbered the forwarded sales: the next number shown follows them.
  const std::int32_t last = forwarder_->progress().lastNumber.load();
  if (last > 0 && last + 1 > t_.live.nextTransactionNumber) {
    t_.live.nextTransactionNumber = last + 1;
    changed = true;
  }
  std::string sign = link_->sign();
  if (sign == t_.numberSign) return changed;
  t_.numberSign = std::move(sign);
  return true;
}

}  // namespace orvo
