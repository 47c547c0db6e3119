/*
 * Checks that PoleLink passes an item line and the passive text on to the pole display of its
 * Terminal, in the order of the calls.
 */
#include "basket/pole_link.h"

#include "peripherals/pole_display.h"
#include "peripherals_fixture.h"
#include "serverlink/parameters_record.h"

namespace orvo::testing {
namespace {

TEST_F(PeripheralsTest, BasketEventsReachThePole) {
  PtyPort& com1 = attach("COM1");
  term->live.setOptionLong(kOptPoleInUse, 2);
  std::strcpy(term->live.poleSlot(kPolePassive), "Next customer");
  PoleLink link(*term);
  link.showItemLine("Cola 330ml", 0.85);
  link.showPassiveText();
  const B got = com1.read();
  const std::string text(got.begin(), got.end());
  // The length is given because of the zero bytes, one per output from the empty clear list: 1 +
  // 15 + 1 + 13 = 30.
  EXPECT_EQ(text, std::string("\0Cola 330ml 0.85\0Next customer", 30));
}

}  // namespace
}  // namespace orvo::testing
