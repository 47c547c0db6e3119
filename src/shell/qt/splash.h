// The splash: a borderless 400 x 198 window at the centre of the desktop that shows the
// screen it covers with the splash picture over it (pure blue is see-through), for two
// seconds. When its timer fires it closes and calls `done` once.
#pragma once

#include <QPixmap>
#include <QWidget>
#include <functional>

namespace orvo {

inline constexpr int kSplashWidth = 400;
inline constexpr int kSplashHeight = 198;
inline constexpr int kSplashMilliseconds = 2000;
inline constexpr int kSplashTimerId = 4370;

class SplashWindow : public QWidget {
 public:
  explicit SplashWindow(std::function<void()> done);
  ~SplashWindow() override;

 protected:
  void paintEvent(QPaintEvent*) override;
  void timerEvent(QTimerEvent*) override;

 private:
  QPixmap behind_;  // the screen area under the splash, copied when it was made
  int timer_ = 0;
  std::function<void()> done_;
};

}  // namespace orvo
