// What the Basket tells the rest of the till when it changes: the main window's list box and
// totals panel (BasketView) and the pole display (BasketDisplay), both reached through the
// Sale (basket/sale.h). Keeps the basket free of any user-interface library.
#pragma once

#include <string_view>

namespace orvo {

// The basket list box and the totals panel of the main window. Texts are UTF-8.
class BasketView {
 public:
  virtual ~BasketView() = default;
  virtual void addLine(std::string_view text) = 0;  // appended as the last entry
  virtual void deleteLine(int index) = 0;
  virtual void selectLine(int index) = 0;
  virtual void clearLines() = 0;
  virtual int selectedLine() const = 0;  // -1 when no entry is selected
  virtual void repaintTotals() = 0;      // the totals panel is painted again
};

// The customer pole display. Called only when the pole display is in use.
class BasketDisplay {
 public:
  virtual ~BasketDisplay() = default;
  virtual void showPassiveText() = 0;
  // A new line: the current Item record's description (record text, Windows-1252) and the
  // line total of the Basket's last line.
  virtual void showItemLine(std::string_view description, double lineTotal) = 0;
};

}  // namespace orvo
