// Where every control of the main window sits for a given client size: the fixed part, the
// wide layout (client wider than 809) and the narrow one. Pure geometry, no widgets.
#pragma once

#include <vector>

namespace orvo {

// Controls without a command id.
inline constexpr int kEntryBoxControl = -1;
inline constexpr int kBasketListControl = -2;

struct ControlRect {
  int id = 0;  // command id of the control, or one of the two constants above
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const ControlRect&) const = default;
};

// The client is wide when it is wider than this.
inline constexpr int kNarrowMaxWidth = 809;
inline bool IsWideLayout(int clientWidth) { return clientWidth > kNarrowMaxWidth; }

// The rectangles of the controls that move to the given client size. In the narrow layout
// the category selector, basket-table and select-by-SKU buttons are not moved, so they are
// not in the list; they are hidden there.
std::vector<ControlRect> MainWindowLayout(int clientWidth, int clientHeight);

// Where the selector buttons are created (the wide places for the given height).
std::vector<ControlRect> SelectorPlaces(int clientHeight);

// Ids of the 21 buttons shown only in the wide layout.
std::vector<int> SelectorButtonIds();

}  // namespace orvo
