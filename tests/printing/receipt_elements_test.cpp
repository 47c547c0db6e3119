// Texts of the shared receipt elements and the payment line.
#include "printing/receipt_elements.h"

#include "printing_fixture.h"

namespace orvo {
namespace {

// Cheque or EFT names the payment, and cash is added as a suffix when both were paid: 5 in cash
// and 5 by cheque give "CH with cash". With the three amounts at zero the line falls back to cash.
TEST_F(PrintingTest, PaymentLineByAmounts) {
  struct Case {
    float cash, cheque, eft;
    const char* line;
  };
  const Case cases[] = {
      {10, 0, 0, "Payment: Cash"},         {0, 10, 0, "Payment: CH"},
      {0, 0, 10, "Payment: EFT"},          {5, 5, 0, "Payment: CH with cash"},
      {5, 0, 5, "Payment: EFT with cash"}, {0, 0, 0, "Payment: Cash"},  // on account
  };
  // The cases share one sale, so a round has to set the three amounts afresh; one left over from
  // the round before would change the wording.
  for (const Case& k : cases) {
    sale().paidCash = k.cash;
    sale().paidCheque = k.cheque;
    sale().paidEft = k.eft;
    EXPECT_EQ(PaymentLine(ReceiptInputs::From(*t_)), k.line) << k.line;
  }
}

TEST_F(PrintingTest, ElementTexts) {
  addLine(201, "Wine", 10.00f, 1.75f);
  sale().totalTax2 = 0.5f;
  // The rate is held in hundredths of a percent: 525 prints as 5.25%.
  p().setOption(kOptTax2Rate, 525);
  t_->tendered = 20;
  t_->change = 8.25;
  t_->customer.number = 5501;
  WriteText(t_->customer.name, "A. SMITH");
  // The extra lines live at fixed offsets from receiptPort; index 2 is the third of them and
  // prints as element 21.
  WriteText(p().receiptPort + ParametersRecord::kExtraLineAt[2], ParametersRecord::kExtraLineSize,
            "Extra 3");
  const ReceiptInputs in = ReceiptInputs::From(*t_);
  const std::pair<int, const char*> texts[] = {
      {0, "CORNER STORES"},
      {3, "Line four"},
      {5, "VAT 123 456"},
      {6, "14:05 Dec 18 2026"},
      {7, "Always happy to help!"},
      {8, "Customer: 5501"},
      {9, "A. SMITH"},
      {10, "Non taxable: 0.00"},
      {11, "Taxable: 10.00"},
      {12, "TAX 1: 1.75 (17.50%)"},
      {13, "TAX 2: 0.50 (5.25%)"},
      {14, "Total: $11.75"},
      {15, "3, Jo"},
      {16, "Receipt: 1234"},
      {17, "Tendered: 20.00"},
      {18, "Cash change: 8.25"},
      {21, "Extra 3"},
      {22, "Payment: Cash"},
  };
  for (const auto& [e, text] : texts) {
    const auto got = ElementText(in, e);
    // Stops on a missing text, because the next line dereferences the optional.
    ASSERT_TRUE(got.has_value()) << e;
    EXPECT_EQ(*got, text) << e;
  }
  EXPECT_FALSE(ElementText(in, 4).has_value());
  EXPECT_FALSE(ElementText(in, 23).has_value());
  EXPECT_FALSE(ElementText(in, -1).has_value());
}

// In layout mode the row is the base plus the configured row: 10 + 3 = 13 for element 16, and 10 +
// 6 = 16 for element 22, whose row comes from an option instead of the table. With a negative or
// unset row the element is left out and the call returns false.
TEST_F(PrintingTest, LayoutModeDrawsOnTheConfiguredRowOrNotAtAll) {
  p().customReceiptRows[16] = 3;
  p().customReceiptRows[15] = -2;
  p().setOptionLong(kCustomRow22, 6);
  const ReceiptInputs in = ReceiptInputs::From(*t_);
  RecordingCanvas c;
  ReceiptPage(c);
  EXPECT_TRUE(DrawElement(c, in, 16, kL, kC, 10, ElementMode::kLayout));
  EXPECT_FALSE(DrawElement(c, in, 15, kL, kC, 10, ElementMode::kLayout));
  EXPECT_FALSE(DrawElement(c, in, 0, kL, kC, 10, ElementMode::kLayout));
  EXPECT_TRUE(DrawElement(c, in, 22, kL, kC, 10, ElementMode::kLayout));
  // Fixed mode takes the given row as it is, so element 0 lands on row 2 although it has no
  // configured row.
  EXPECT_TRUE(DrawElement(c, in, 0, kL, kC, 2, ElementMode::kFixed));
  EXPECT_EQ(RowOf(c, "Receipt: 1234"), 13);
  EXPECT_EQ(RowOf(c, "Payment: Cash"), 16);
  EXPECT_EQ(RowOf(c, "CORNER STORES"), 2);
  EXPECT_EQ(c.texts().size(), 3u);
}

}  // namespace
}  // namespace orvo

namespace orvo {
namespace {

// The records hold single-byte text in which 0x80 is the euro sign, as in Windows-1252. A hex
// escape in a literal swallows the hex digits that follow it, so new samples need a different
// character after the escape, such as the space after \x80.
TEST_F(PrintingTest, RecordTextReachesThePageAsUtf8) {
  addLine(101, "Caf\xE9 cr\xE8me \x80 2", 2.50f);
  WriteText(p().headingLines[0], "M\xFCller & S\xF6hne");
  const RecordingCanvas page = draw(2405);
  EXPECT_NE(page.findText("Café crème € 2"), nullptr);
  EXPECT_NE(page.findText("Müller & Söhne"), nullptr);
}

}  // namespace
}  // namespace orvo
