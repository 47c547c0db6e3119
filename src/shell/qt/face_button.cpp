// Painting of the main window's buttons.
#include "shell/qt/face_button.h"

#include <QImage>
#include <QPainter>

#include "platform/gdi/qt/qt_canvas.h"

namespace orvo {

// Draws two kinds of push button that leave the keyboard focus where it is and get their clicks
// from QAbstractButton. FaceButton passes its size and pressed state to the painter function it
// was given, while KeypadButton draws an image file itself. tip_ keeps the text while tips are
// off, so enableTip can bring it back.
FaceButton::FaceButton(int id, Painter paint, QWidget* parent)
    : QAbstractButton(parent), id_(id), paint_(std::move(paint)) {
  setObjectName(QString::number(id));
  setFocusPolicy(Qt::NoFocus);  // the focus stays in the entry box
}

void FaceButton::setTip(const QString& tip) {
  tip_ = tip;
  setToolTip(tip);
}

void FaceButton::enableTip(bool on) { setToolTip(on ? tip_ : QString()); }

void FaceButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  QtCanvas canvas(p);
  paint_(canvas, id_, width(), height(), isDown());
}

KeypadButton::KeypadButton(int id, const QString& image, QWidget* parent)
    : QAbstractButton(parent), id_(id), image_(image) {
  setObjectName(QString::number(id));
  setFocusPolicy(Qt::NoFocus);
  setAutoRepeat(false);
}

void KeypadButton::paintEvent(QPaintEvent*) {
  QImage face = QImage(image_).convertToFormat(QImage::Format_ARGB32_Premultiplied);
  QPainter p(this);
  if (!isDown()) {
    p.drawImage(rect(), face);
    return;
  }
  {
    // The inner scope ends this painter before face is drawn. SourceAtop keeps the image's alpha,
    // so transparent pixels stay clear, while an opaque channel of 200 drops to about 162.
    QPainter shade(&face);
    shade.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    shade.fillRect(face.rect(), QColor(0, 0, 0, 48));
  }
  p.drawImage(rect().translated(0, 1), face);
}

}  // namespace orvo
