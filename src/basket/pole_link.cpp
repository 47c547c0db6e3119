/*
 * Passes each basket display event straight to the peripherals' pole functions, adding the
 * terminal they need.
 */
#include "basket/pole_link.h"

#include "peripherals/pole_display.h"

namespace orvo {

void PoleLink::showPassiveText() { PoleShowPassiveText(t_); }

void PoleLink::showItemLine(std::string_view description, double lineTotal) {
  PoleShowItemLine(t_, description, lineTotal);
}

}  // namespace orvo
