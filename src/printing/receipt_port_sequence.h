// What the print job sends after every copy of a custom receipt: the custom-receipt port
// sequence, implemented by the peripherals.
#pragma once

namespace orvo {

struct Terminal;

class ReceiptPortSequence {
 public:
  virtual ~ReceiptPortSequence() = default;
  virtual void sendAfterCustomReceipt(Terminal& t) = 0;
};

}  // namespace orvo
