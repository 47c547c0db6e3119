// Receipt inputs from the run-time state.
#include "printing/receipt_inputs.h"

#include "serverlink/record_text.h"
#include "serverlink/terminal.h"

namespace orvo {

ReceiptInputs ReceiptInputs::From(const Terminal& t) {
  ReceiptInputs in;
  in.params = &t.live;
  in.sale = &t.basket;
  in.tendered = t.tendered;
  in.change = t.change;
  in.customerNumber = t.customer.number;
  in.customerName = ReadText(t.customer.name);
  in.now = t.sys.clock->now();
  in.dates = t.sys.dates;
  in.logo = t.sys.file("receipt.bmp");
  in.ui = t.sys.ui;
  in.offlineNumber = t.offlineSale;
  return in;
}

bool ReceiptInputs::refund() const { return ReadText(sale->paymentType) == "Refund"; }

}  // namespace orvo
