// Base units of a dialog font, measured as the platform always measured them: the
// average width of the 52 letters, and the font's height.
#include "platform/ui/qt/dialog_units.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QGuiApplication>

namespace orvo {

DialogUnits::DialogUnits(const QFont& font) {
  QFontMetrics fm(font);
  static const QString kLetters =
      QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  int w = (fm.horizontalAdvance(kLetters) / 26 + 1) / 2;
  if (w > 0) avgWidth_ = w;
  if (fm.height() > 0) height_ = fm.height();
}

QRect DialogUnits::rect(int ux, int uy, int uw, int uh) const {
  int left = x(ux), top = y(uy);
  return QRect(left, top, x(ux + uw) - left, y(uy + uh) - top);
}

QFont DialogFont(int points, const std::string& face) {
  QFont f = QGuiApplication::font();
  const QString name = QString::fromStdString(face);
  if (!name.isEmpty() && name != u"MS Sans Serif" && name != u"MS Shell Dlg") {
    f.setFamily(name);
    bool serif = name.contains(u"Times") || (name.contains(u"Serif") && !name.contains(u"Sans"));
    f.setStyleHint(serif ? QFont::Serif : QFont::SansSerif);
  }
  f.setPointSize(points > 0 ? points : 8);
  return f;
}

}  // namespace orvo
