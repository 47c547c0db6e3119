// Everything an invoice or delivery note reads: what a receipt reads, the terms of the
// current customer and the letterhead picture.
#pragma once

#include <cstdint>
#include <filesystem>

#include "printing/receipt_inputs.h"

namespace orvo {

struct InvoiceInputs {
  ReceiptInputs receipt;             // the sale, the settings, the messages
  std::int32_t customerTerms = 0;    // terms number 1-8 of the current customer
  std::filesystem::path letterhead;  // letter.bmp in the working folder

  static InvoiceInputs From(const Terminal& t);

  const ParametersRecord& p() const { return receipt.p(); }
  const TransactionRecord& s() const { return receipt.s(); }
  // A sale on a customer's account: the customer block and terms are printed.
  bool onAccount() const { return s().customerNumber != 0; }
};

}  // namespace orvo
