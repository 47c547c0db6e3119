// The QApplication of the Qt tests, on an offscreen screen of 1280 x 800 so that the wide
// layout and the 1024 x 712 window fit; and where the tests put their pictures.
#pragma once

#include <unistd.h>

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryFile>

namespace orvo::testing {

inline QString OffscreenConfig() {
  // One file per process: test processes run side by side and must not rewrite each other's.
  const QString path =
      QDir::temp().filePath(QStringLiteral("orvo_offscreen_1280x800_%1.json").arg(::getpid()));
  QFile f(path);
  if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
    f.write(R"({"screens":[{"name":"s","x":0,"y":0,"width":1280,"height":800,"logicalDpi":96}]})");
  return path;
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
