// Layout and painting of the main window's client area.
#include "shell/qt/client_area.h"

#include <QPainter>

#include "platform/gdi/canvas.h"
#include "platform/gdi/qt/qt_canvas.h"
#include "shell/command_ids.h"
#include "shell/face_table.h"
#include "shell/main_layout.h"

namespace orvo {
namespace {

// The window background (the class brush) and the frames drawn on it.
constexpr Rgb kBackground{206, 211, 218};
const Pen kFramePen{PenStyle::kSolid, 1, {148, 163, 184}};

void Frame(Canvas& c, int left, int top, int right, int bottom) {
  c.roundRect(Rect{left, top, right, bottom}, 10, 10);
}

}  // namespace

void PaintClientArea(Canvas& c, int W, int H) {
  c.fillRect(Rect{0, 0, W, H}, kBackground);
  const Pen oldPen = c.setPen(kFramePen);
  const Brush oldBrush = c.setBrush(kWhiteBrush);
  Frame(c, 322, 33, 492, 256);  // behind the keypad
  c.drawBitmap(BitmapPath("item"), Rect{20, 20, 20 + 172, 20 + 48});
  if (IsWideLayout(W)) {
    Frame(c, 620, 8, W - 18, H - 8);  // around the basket list
    Frame(c, 20, 313, 492, H - 8);    // around the item buttons
    c.moveTo(40, 580);
    c.lineTo(468, 580);
  } else {
    Frame(c, W - 281, 8, W - 18, H - 8);
    Frame(c, 20, 313, 492, 531);
  }
  c.setBrush(oldBrush);
  c.setPen(oldPen);
}

ClientArea::ClientArea(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("client"));
}

void ClientArea::addControl(int id, QWidget* w) { controls_[id] = w; }

QWidget* ClientArea::control(int id) const {
  auto it = controls_.find(id);
  return it == controls_.end() ? nullptr : it->second;
}

void ClientArea::layOut() {
  for (const ControlRect& r : MainWindowLayout(width(), height()))
    if (QWidget* w = control(r.id)) w->setGeometry(r.x, r.y, r.w, r.h);
}

bool ClientArea::selectorShown() const {
  const QWidget* first = control(cmd::kCategory0);
  return first != nullptr && !first->isHidden();
}

void ClientArea::showSelector(bool on) {
  for (int id : SelectorButtonIds())
    if (QWidget* w = control(id)) w->setVisible(on);
}

void ClientArea::resizeEvent(QResizeEvent*) { layOut(); }

void ClientArea::paintEvent(QPaintEvent*) {
  {
    QPainter p(this);
    QtCanvas canvas(p);
    PaintClientArea(canvas, width(), height());
    if (panel_) panel_(canvas, width(), height());
  }
  // The selector follows the layout at the next paint.
  const bool wide = IsWideLayout(width());
  if (wide != selectorShown()) showSelector(wide);
}

}  // namespace orvo
