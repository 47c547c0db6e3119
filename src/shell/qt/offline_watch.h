// Offline selling in the running program (shell/offline_till.h), watched from the window
// thread: the sign in place of the transaction number follows the queue and the link, and
// the cashier is told once when the server can keep no catalogue or take no offline sales.
#pragma once

#include <QTimer>
#include <functional>
#include <memory>

#include "shell/offline_till.h"

namespace orvo {

struct Terminal;

class OfflineWatch {
 public:
  // Starts nothing unless the till is set to sell while the server is away. `repaint` paints
  // the totals panel again (where the sign shows).
  explicit OfflineWatch(Terminal& t, std::function<void()> repaint = {});
  ~OfflineWatch();

 private:
  void check();

  Terminal& t_;
  std::function<void()> repaint_;
  std::unique_ptr<OfflineTill> till_;
  QTimer timer_;
  bool toldCatalogue_ = false, toldForwarding_ = false;
};

}  // namespace orvo
