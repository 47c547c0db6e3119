// Window tests' drivers: controls found by id, and a driver that answers modal dialogs as
// they come up.
#pragma once

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace orvo::testing {

template <typename W>
W* Control(QWidget* dialog, int id) {
  return dialog->findChild<W*>(QString::number(id));
}

// Each handler runs once, for the next modal dialog of its template name. A modal nobody
// expected is closed and named in `unexpected`.
class ModalDriver {
 public:
  ModalDriver() {
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
    timer_.start();
  }
  void expect(const char* name, std::function<void(QWidget*)> handler) {
    handlers_.emplace_back(name, std::move(handler));
  }
  bool allDone() const { return handlers_.empty(); }
  std::vector<std::string> unexpected;

 private:
  void poll() {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || modal == last_.data()) return;
    const std::string name = modal->objectName().toStdString();
    for (auto it = handlers_.begin(); it != handlers_.end(); ++it) {
      if (it->first != name) continue;
      auto handler = std::move(it->second);
      handlers_.erase(it);
      last_ = modal;
      handler(modal);
      return;
    }
    if (name == "817") return;  // the please-wait box closes by itself
    unexpected.push_back(name);
    last_ = modal;
    modal->close();
  }
  QTimer timer_;
  QPointer<QWidget> last_;  // a QPointer: the next dialog may reuse a deleted one's address
  std::vector<std::pair<std::string, std::function<void(QWidget*)>>> handlers_;
};

}  // namespace orvo::testing
