// What the window tests share: the offscreen application with a 1280 x 800 screen, the
// screenshot folder, controls found by id, and a driver that answers modal dialogs as they
// come up.
#pragma once

#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

namespace orvo::testing {

inline QApplication& App() {
  static int argc = 1;
  static char name[] = "lookup_qt_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    const QString config =
        QDir::temp().filePath(QStringLiteral("orvo_offscreen_lookup_%1.json").arg(::getpid()));
    QFile f(config);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
      f.write(
          R"({"screens":[{"name":"s","x":0,"y":0,"width":1280,"height":800,"logicalDpi":96}]})");
    f.close();
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toUtf8());
    auto* a = new QApplication(argc, argv);
    QFile::remove(config);
    a->setQuitOnLastWindowClosed(false);
    return a;
  }();
  return *app;
}

inline QString Screenshot(const char* name) {
  const QString dir = QStringLiteral(ORVO_BINARY_DIR "/screenshots");
  QDir().mkpath(dir);
  return dir + '/' + QString::fromLatin1(name) + QStringLiteral(".png");
}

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
