// The custom-receipt port sequence through the peripherals.
#include "printing/receipt_port_sequence.h"

#include "peripherals/drawer.h"

namespace orvo {

namespace {

class DrawerPortSequence final : public ReceiptPortSequence {
 public:
  void sendAfterCustomReceipt(Terminal& t) override { SendCustomReceiptSequence(t); }
};

}  // namespace

ReceiptPortSequence& PeripheralsPortSequence() {
  static DrawerPortSequence sequence;
  return sequence;
}

}  // namespace orvo
