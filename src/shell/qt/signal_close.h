// SIGTERM and SIGINT close the main window, so a desktop log-out or a service stop runs the
// normal shutdown. The handler only writes a byte into a socket pair; the notifier on the
// other end does the closing on the GUI thread.
#pragma once

#include <QObject>
#include <functional>

class QSocketNotifier;

namespace orvo {

class SignalCloser : public QObject {
 public:
  // Installs the handlers; `close` runs on the GUI thread for each signal received.
  explicit SignalCloser(std::function<void()> close);
  ~SignalCloser() override;
  bool installed() const { return notifier_ != nullptr; }

 private:
  QSocketNotifier* notifier_ = nullptr;
  std::function<void()> close_;
};

}  // namespace orvo
