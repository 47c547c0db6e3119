// What the window tests share: the offscreen application with a 1280 x 800 screen, the
// screenshot folder, and (tests/support/qt) controls by id and the modal dialog driver.
#pragma once

#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QWidget>
#include <string>

#include "qt/modal_driver.h"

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

}  // namespace orvo::testing
