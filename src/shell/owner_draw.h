// Paints one owner-drawn button of the main window on a Canvas, in the button's own
// coordinates: its face by the pressed state, then what the button shows on top (category
// code, item number, caption and picture, next/previous codes, the basket-table number).
#pragma once

namespace orvo {

class Canvas;
struct Terminal;

struct OwnerButtonState {
  int id = 0;
  int width = 0, height = 0;
  bool pressed = false;
};

void DrawOwnerButton(Canvas& c, const Terminal& t, const OwnerButtonState& b);

}  // namespace orvo
