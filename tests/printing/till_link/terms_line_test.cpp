// The terms texts of the customer card and of the invoices, in a binary that links the lookup
// and the printing libraries together as the till does: each must keep its own wording.
#include "invoice_fixture.h"
#include "lookup/customer_texts.h"
#include "printing/document_kinds.h"
#include "printing/invoices.h"

namespace orvo {
namespace {

class TermsLine : public InvoiceTest {
 protected:
  TermsLine() { addLine(101, "Apple", 1.10f); }
};

TEST_F(TermsLine, CardAndEveryInvoiceKindKeepTheirOwnText) {
  onAccount();
  p().setOptionLong(kInvoiceRowTerms, 47);
  EXPECT_EQ(CardTermsText(p(), 3), "30 days, 5% disc");
  for (int kind : {kDocInvoice1, kDocInvoice2, kDocCustomInvoice, kDocDeliveryNote}) {
    RecordingCanvas c = page(kind);
    // Invoice 2 has no customer block, so no terms line at all.
    const bool printsTerms = kind != kDocInvoice2;
    EXPECT_EQ(c.findText("Terms: 5% disc, 30 days") != nullptr, printsTerms) << kind;
    EXPECT_EQ(c.findText("30 days, 5% disc"), nullptr) << kind;
  }
}

}  // namespace
}  // namespace orvo
