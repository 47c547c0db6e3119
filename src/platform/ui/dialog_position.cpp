// The position rule of the modeless dialogs.
#include "platform/ui/dialog_position.h"

#include "platform/ui/ui.h"

namespace orvo {

void PlaceOverMainWindowBottom(const Ui& ui, Dialog& d) {
  const Ui::Rect m = ui.mainWindowRect();
  if (m.w <= 0 || m.h <= 0) return;
  d.move(m.x + (m.w - d.width()) / 2, m.y + m.h - 10 - d.height());
}

}  // namespace orvo
