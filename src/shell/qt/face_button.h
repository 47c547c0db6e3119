// The main window's buttons: owner-drawn buttons that paint through the Canvas, and the
// keypad's bitmap buttons. Each carries its command id as object name.
#pragma once

#include <QAbstractButton>
#include <QString>
#include <functional>

namespace orvo {

class Canvas;

class FaceButton : public QAbstractButton {
 public:
  // `paint` draws the button in its own coordinates; `pressed` is its held-down state.
  using Painter = std::function<void(Canvas&, int id, int w, int h, bool pressed)>;
  FaceButton(int id, Painter paint, QWidget* parent);
  int id() const { return id_; }

  // Tooltips can be switched off for the whole window and back on.
  void setTip(const QString& tip);
  void enableTip(bool on);

 protected:
  void paintEvent(QPaintEvent*) override;
  QSize sizeHint() const override { return size(); }

 private:
  int id_;
  Painter paint_;
  QString tip_;
};

// A keypad key: its fixed image, shown a pixel lower and darker while held down.
class KeypadButton : public QAbstractButton {
 public:
  KeypadButton(int id, const QString& image, QWidget* parent);
  int id() const { return id_; }

 protected:
  void paintEvent(QPaintEvent*) override;
  QSize sizeHint() const override { return size(); }

 private:
  int id_;
  QString image_;
};

}  // namespace orvo
