// Offline selling in the running program (shell/offline_till.h), watched from the window
// thread: the sign in place of the transaction number follows the queue and the link, and
// the cashier is told once when the server can keep no catalogue or take no offline sales.
#pragma once

#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>

#include "shell/offline_till.h"

class QLabel;
class QWidget;

namespace orvo {

struct Terminal;

class OfflineWatch {
 public:
  // Starts nothing unless the till is set to sell while the server is away. `repaint` paints
  // the totals panel again (where the sign shows). `host` (the client area) gets the quiet
  // line about the first catalogue copy, in the free strip above the item buttons.
  explicit OfflineWatch(Terminal& t, std::function<void()> repaint = {}, QWidget* host = nullptr);
  ~OfflineWatch();

 private:
  void check();
  void showCopying();

  Terminal& t_;
  std::function<void()> repaint_;
  std::unique_ptr<OfflineTill> till_;
  QTimer timer_;
  QPointer<QLabel> copying_;  // owned by the host
  std::string copyingText_;
  bool toldCatalogue_ = false, toldForwarding_ = false;
};

}  // namespace orvo
