// What the print job sends after every copy of a custom receipt: the custom-receipt port
// sequence. PeripheralsPortSequence() sends it through the till's peripherals.
#pragma once

namespace orvo {

struct Terminal;

class ReceiptPortSequence {
 public:
  virtual ~ReceiptPortSequence() = default;
  virtual void sendAfterCustomReceipt(Terminal& t) = 0;
};

// The sequence configured for the custom receipt, written to its port.
ReceiptPortSequence& PeripheralsPortSequence();

}  // namespace orvo
