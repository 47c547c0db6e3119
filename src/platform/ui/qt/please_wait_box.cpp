// The please-wait box, laid out in dialog units of its 8-point font like its template.
#include "platform/ui/qt/please_wait_box.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>

#include "platform/ui/qt/dialog_units.h"

namespace orvo {
namespace {
constexpr int kWidth = 120, kHeight = 40;  // dialog units
}

PleaseWaitBox::PleaseWaitBox(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint) {
  setObjectName(QStringLiteral("817"));
  setModal(false);
  setFocusPolicy(Qt::StrongFocus);
  QFont font = DialogFont(8);
  setFont(font);
  DialogUnits du(font);
  setFixedSize(du.x(kWidth), du.y(kHeight));

  auto* border = new QFrame(this);
  border->setFrameStyle(QFrame::Box | QFrame::Plain);
  border->setLineWidth(1);
  border->setGeometry(rect());

  // A black rectangle with a sunken edge; the text over it is white to be read.
  auto* panel = new QFrame(this);
  panel->setObjectName(QStringLiteral("panel"));
  panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  panel->setLineWidth(1);
  QPalette p = panel->palette();
  p.setColor(QPalette::Window, Qt::black);
  panel->setPalette(p);
  panel->setAutoFillBackground(true);
  panel->setGeometry(du.rect(8, 8, kWidth - 16, kHeight - 16));

  auto* text = new QLabel(QStringLiteral("Please wait.."), this);
  QPalette tp = text->palette();
  tp.setColor(QPalette::WindowText, Qt::white);
  text->setPalette(tp);
  text->setAlignment(Qt::AlignCenter);
  text->setGeometry(du.rect(10, 10, kWidth - 20, kHeight - 20));
}

void PleaseWaitBox::showNow() {
  if (QScreen* s = screen()) {
    QRect r = s->geometry();
    QWidget::move(r.x() + (r.width() - width()) / 2, r.y() + (r.height() - height()) / 2);
  }
  show();
  repaint();
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace orvo
