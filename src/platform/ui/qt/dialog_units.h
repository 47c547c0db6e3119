// Dialog units to pixels: a template's geometry scaled by its font, as dialogs always
// were (horizontal unit = average character width / 4, vertical unit = height / 8).
#pragma once

#include <QtCore/QRect>
#include <QtGui/QFont>
#include <string>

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

// The font of a template at its point size: the named face (or the closest the system
// has), or the application's family when the template names none or the old dialog face.
QFont DialogFont(int points, const std::string& face = {});

}  // namespace orvo
