// The splash window.
#include "shell/qt/splash.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTimerEvent>

#include "platform/gdi/qt/qt_canvas.h"
#include "shell/face_table.h"

namespace orvo {

// Shows a picture over the desktop for kSplashMilliseconds, then closes and calls done. The patch
// of desktop under the window is grabbed once and painted beneath the bitmap, whose key colour is
// pure blue. The timer needs a running event loop to end the splash, while the repaint in the
// constructor draws the picture before that loop starts.
SplashWindow::SplashWindow(std::function<void()> done)
    : QWidget(nullptr,
              Qt::SplashScreen | Qt::FramelessWindowHint | Qt::Tool | Qt::WindowStaysOnTopHint),
      done_(std::move(done)) {
  setObjectName(QStringLiteral("splash"));
  setAttribute(Qt::WA_DeleteOnClose);
  setFixedSize(kSplashWidth, kSplashHeight);
  const QRect desktop = QGuiApplication::primaryScreen()->geometry();
  const int left = desktop.width() / 2 - kSplashWidth / 2;
  const int top = desktop.height() / 2 - kSplashHeight / 2;
  move(left, top);
  // Grabbed before show(), or the splash itself could be in the picture.
  behind_ = QGuiApplication::primaryScreen()->grabWindow(0, left, top, kSplashWidth, kSplashHeight);
  timer_ = startTimer(kSplashMilliseconds);
  show();
  repaint();
}

SplashWindow::~SplashWindow() = default;

void SplashWindow::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (!behind_.isNull())
    p.drawPixmap(0, 0, behind_);
  else
    p.fillRect(rect(), palette().window());
  QtCanvas canvas(p);
  canvas.drawBitmapKeyed(BitmapPath("133"), Rect{0, 0, kSplashWidth, kSplashHeight},
                         Rgb{0, 0, 255});
}

void SplashWindow::timerEvent(QTimerEvent* e) {
  if (e->timerId() != timer_) return;
  killTimer(timer_);
  timer_ = 0;
  behind_ = QPixmap();
  // Moved to a local so that nothing after close() touches a member of a window that is due for
  // deletion.
  auto done = std::move(done_);
  close();           // deleted once the loop gets back to it
  if (done) done();  // shows the main window; may run the logon's modal loop
}

}  // namespace orvo
