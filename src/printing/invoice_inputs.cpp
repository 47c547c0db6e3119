// Invoice inputs from the run-time state.
#include "printing/invoice_inputs.h"

#include "printing/logo_files.h"
#include "serverlink/terminal.h"

namespace orvo {

InvoiceInputs InvoiceInputs::From(const Terminal& t) {
  InvoiceInputs in;
  in.receipt = ReceiptInputs::From(t);
  in.customerTerms = t.customer.terms;
  in.letterhead = t.sys.file(kInvoiceLogo);
  return in;
}

}  // namespace orvo
