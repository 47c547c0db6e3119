// Owner draw of the dialogs on the Qt canvas.
#include "shell/qt/dialog_painters.h"

#include <QPainter>

#include "lookup/item_display.h"
#include "lookup/item_templates.h"
#include "platform/gdi/qt/qt_canvas.h"
#include "platform/ui/qt/qt_ui.h"

namespace orvo {

void InstallDialogPainters(QtUi& ui, const Terminal& t) {
  ui.setOwnerDrawPainter([&t](const std::string& dialog, int id, QPainter& p, const QRect&, bool) {
    if (dialog == InventoryCardTemplate().name && id == itemform::kPicture) {
      QtCanvas canvas(p);
      PaintInventoryPicture(canvas, t);
    }
  });
}

}  // namespace orvo
