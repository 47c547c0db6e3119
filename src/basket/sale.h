// The sale being rung up and where it shows itself: the Terminal (the Basket is its
// Transaction record), the main window's list box and totals panel, and the pole display.
// The shell's start-up builds one for the whole run; tests give it doubles.
#pragma once

#include "basket/basket_events.h"
#include "serverlink/terminal.h"

namespace orvo {

struct Sale {
  Terminal& t;
  BasketView& view;
  BasketDisplay& pole;  // told only while the pole display is in use
};

}  // namespace orvo
