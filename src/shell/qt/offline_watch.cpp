/*
 * Starts the offline till and then polls it from a 250 ms timer, with no callbacks from it. Each
 * tick repaints the totals if the sign changed, updates the copying label, reports refused sales
 * and shows each of two notices at most once. When no till starts, there is no label or timer, so
 * the polling code uses the till without a null check.
 */
#include "shell/qt/offline_watch.h"

#include <QLabel>
#include <QWidget>
#include <chrono>

#include "platform/ui/ui.h"
#include "serverlink/terminal.h"

namespace orvo {
namespace {
// The client area the strip's place was measured in.
constexpr int kWindowWidthOfLayout = 1024, kWindowHeightOfLayout = 690;
}  // namespace

constexpr char kNoCatalogue[] =
    "This server keeps no catalogue for the till: it cannot sell while the server is away.";
constexpr char kNoForwarding[] =
    "This server cannot take the sales made while it was away: they stay at the till.";

OfflineWatch::OfflineWatch(Terminal& t, std::function<void()> repaint, QWidget* host)
    : t_(t), repaint_(std::move(repaint)) {
  till_ = OfflineTill::Start(t, TillOfflineLinks(t));
  if (!till_) return;
  if (repaint_) repaint_();
  if (host != nullptr) {
    // Grey and small, and it takes no clicks: the cashier works on while the copy runs.
    copying_ = new QLabel(host);
    copying_->setObjectName(QStringLiteral("catalogueCopying"));
    copying_->setAttribute(Qt::WA_TransparentForMouseEvents);
    copying_->setStyleSheet(QStringLiteral("color: #707070;"));
    copying_->hide();
    showCopying();
  }
  QObject::connect(&timer_, &QTimer::timeout, [this] { check(); });
  timer_.start(std::chrono::milliseconds(250));
}

OfflineWatch::~OfflineWatch() {
  // The timer stops first so that no tick reaches a till already gone. The label pointer is null
  // if the host deleted it earlier, and deleting null does nothing.
  timer_.stop();
  delete copying_.data();
  till_.reset();
}

void OfflineWatch::showCopying() {
  const CatalogueUpdater* updater = till_->updater();
  std::string text = updater != nullptr ? CopyingText(updater->progress()) : std::string();
  // Unchanged text leaves the label alone, so most ticks cost no layout; the initial empty text
  // keeps it hidden.
  if (!copying_ || text == copyingText_) return;
  copyingText_ = std::move(text);
  if (copyingText_.empty()) {
    copying_->hide();
    return;
  }
  // The strip between the keys and the item buttons, scaled with the client area.
  const QWidget* host = copying_->parentWidget();
  // Multiplying before dividing keeps the integer scaling: a host 345 high gives 345 * 270 / 690 =
  // 135.
  const int y = host->height() * 270 / kWindowHeightOfLayout;
  copying_->setGeometry(host->width() * 20 / kWindowWidthOfLayout, y,
                        host->width() * 470 / kWindowWidthOfLayout, 22);
  copying_->setText(QString::fromStdString(copyingText_));  // ASCII only
  copying_->show();
}

void OfflineWatch::check() {
  if (till_->refreshSign() && repaint_) repaint_();
  showCopying();
  till_->tellRefused();
  const CatalogueUpdater* updater = till_->updater();
  if (!toldCatalogue_ && updater != nullptr && updater->progress().unsupported) {
    // Set before the box opens, so a tick during it cannot open a second one.
    toldCatalogue_ = true;
    t_.sys.ui->messageBox(Owner::kMainWindow, kNoCatalogue, "Orvo server");
  }
  if (!toldForwarding_ && till_->forwarder().progress().unsupported) {
    toldForwarding_ = true;
    t_.sys.ui->messageBox(Owner::kMainWindow, kNoForwarding, "Orvo server");
  }
}

}  // namespace orvo
