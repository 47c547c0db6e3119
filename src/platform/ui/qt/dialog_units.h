// Dialog units to pixels: a template's geometry scaled by its font, as dialogs always
// were (horizontal unit = average character width / 4, vertical unit = height / 8).
#pragma once

#include <QtCore/QRect>
#include <QtGui/QFont>

namespace orvo {

class DialogUnits {
 public:
  explicit DialogUnits(const QFont& font);
  int x(int units) const { return (units * avgWidth_ + 2) / 4; }
  int y(int units) const { return (units * height_ + 4) / 8; }
  QRect rect(int x, int y, int w, int h) const;
  int avgCharWidth() const { return avgWidth_; }
  int charHeight() const { return height_; }

 private:
  int avgWidth_ = 6, height_ = 13;
};

// The font of a template: the application's family at the template's point size.
QFont DialogFont(int points);

}  // namespace orvo
