// The Basket's pole-display events sent to the real pole display of the peripherals.
#pragma once

#include "basket/basket_events.h"

namespace orvo {

struct Terminal;

class PoleLink final : public BasketDisplay {
 public:
  explicit PoleLink(Terminal& t) : t_(t) {}
  void showPassiveText() override;
  void showItemLine(std::string_view description, double lineTotal) override;

 private:
  Terminal& t_;
};

}  // namespace orvo
