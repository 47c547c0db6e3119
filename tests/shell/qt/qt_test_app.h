// The QApplication of the Qt tests, on an offscreen screen of 1280 x 800 so that the wide
// layout and the 1024 x 712 window fit; and where the tests put their pictures.
#pragma once

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryFile>

namespace orvo::testing {

// One file per test process (they run side by side), removed when the process ends.
inline QString OffscreenConfig() {
  static QTemporaryFile file(QDir::temp().filePath(QStringLiteral("orvo_offscreen_XXXXXX.json")));
  if (!file.isOpen() && file.open()) {
    file.write(
        R"({"screens":[{"name":"s","x":0,"y":0,"width":1280,"height":800,"logicalDpi":96}]})");
    file.flush();
  }
  return file.fileName();
}

inline QApplication& TestApp() {
  static int argc = 1;
  static char name[] = "shell_qt_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + OffscreenConfig()).toUtf8());
    auto* a = new QApplication(argc, argv);
    a->setQuitOnLastWindowClosed(false);
    return a;
  }();
  return *app;
}

// build/screenshots/<name>.png, for a person to look at.
inline QString ScreenshotPath(const char* name) {
  const QString dir = QStringLiteral(ORVO_BINARY_DIR "/screenshots");
  QDir().mkpath(dir);
  return dir + '/' + QString::fromLatin1(name) + QStringLiteral(".png");
}

}  // namespace orvo::testing
