#include "shell/qt/offline_watch.h"

#include <chrono>

#include "platform/ui/ui.h"
#include "serverlink/terminal.h"

namespace orvo {

constexpr char kNoCatalogue[] =
    "This server keeps no catalogue for the till: it cannot sell while the server is away.";
constexpr char kNoForwarding[] =
    "This server cannot take the sales made while it was away: they stay at the till.";

OfflineWatch::OfflineWatch(Terminal& t, std::function<void()> repaint)
    : t_(t), repaint_(std::move(repaint)) {
  till_ = OfflineTill::Start(t, TillOfflineLinks(t));
  if (!till_) return;
  if (repaint_) repaint_();
  QObject::connect(&timer_, &QTimer::timeout, [this] { check(); });
  timer_.start(std::chrono::milliseconds(250));
}

OfflineWatch::~OfflineWatch() {
  timer_.stop();
  till_.reset();
}

void OfflineWatch::check() {
  if (till_->refreshSign() && repaint_) repaint_();
  till_->tellRefused();
  const CatalogueUpdater* updater = till_->updater();
  if (!toldCatalogue_ && updater != nullptr && updater->progress().unsupported) {
    toldCatalogue_ = true;
    t_.sys.ui->messageBox(Owner::kMainWindow, kNoCatalogue, "Orvo server");
  }
  if (!toldForwarding_ && till_->forwarder().progress().unsupported) {
    toldForwarding_ = true;
    t_.sys.ui->messageBox(Owner::kMainWindow, kNoForwarding, "Orvo server");
  }
}

}  // namespace orvo
