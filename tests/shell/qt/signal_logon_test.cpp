// SIGTERM while the logon dialog is open (an online start after the splash): the dialog ends,
// the logon stops asking and the message loop returns, so the normal shutdown can run.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <csignal>

#include "doubles/basket_views.h"
#include "doubles/fixed_clock.h"
#include "doubles/test_services.h"
#include "platform/system/clock.h"
#include "platform/system/date_format.h"
#include "platform/ui/qt/qt_ui.h"
#include "qt_test_app.h"
#include "serverlink/terminal.h"
#include "shell/qt/main_window.h"
#include "shell/qt/signal_close.h"

namespace orvo {
namespace {

TEST(SignalDuringLogon, EndsTheLoopAndTheLogon) {
  orvo::testing::TestApp();
  QtUi ui;
  FixedClock clock{LocalTime{2026, 12, 18, 9, 5, 0, 5}};
  EnglishDateFormatter dates;
  TestServices sys;
  sys.ui = &ui;
  sys.clock = &clock;
  sys.dates = &dates;
  sys.folder = QDir::tempPath().toStdString();
  Terminal t(sys);
  t.online = true;  // the splash's end asks for a logon
  RecordingDisplay pole;
  TillWindow window(t, pole, ShellHooks{}, MainWindowOptions{true});
  ui.setMainWindow(&window);
  SignalCloser closer([&window] { window.closeWindow(); });

  bool logonReturned = false;
  QTimer::singleShot(0, &window, [&] {
    window.afterSplash();  // runs the logon dialog until the signal ends it
    logonReturned = true;
  });
  QString dialogOpen;
  QTimer::singleShot(300, [&dialogOpen] {
    if (QWidget* modal = QApplication::activeModalWidget()) dialogOpen = modal->objectName();
    ::raise(SIGTERM);
  });
  QTimer watchdog;
  watchdog.setSingleShot(true);
  watchdog.start(10000);
  bool timedOut = false;
  QObject::connect(&watchdog, &QTimer::timeout, [&] {
    timedOut = true;
    QCoreApplication::exit(1);
  });
  const int code = QApplication::exec();
  EXPECT_FALSE(timedOut);
  EXPECT_EQ(code, 0);
  EXPECT_FALSE(dialogOpen.isEmpty());  // the logon dialog was up when the signal came
  EXPECT_TRUE(logonReturned);
  EXPECT_FALSE(window.isVisible());
  ui.setMainWindow(nullptr);
}

}  // namespace
}  // namespace orvo
