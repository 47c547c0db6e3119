// The split dialog and its cash box; CH and EFT; a cancelled split leaves nothing behind.
#include "payment/payment_templates.h"
#include "payment_fixture.h"

namespace orvo::test {
namespace {

// Pays sales by split, cheque and EFT and checks the basket, the record sent, the till's counters
// and the messages shown. PaySplit opens the split dialog; pressing 1 there puts the parts in the
// basket and opens a cash box for the cash part alone, and completing that box sends the
// transaction. Pressing 2 in either box cancels the payment. The boxes must therefore be worked in
// that order, and cashBox() gives null as long as none has been opened.
class SplitTest : public PaymentTest {};

TEST_F(SplitTest, CashPartThenEftThroughTheSplitCashBox) {
  saleOf(30.00f);
  PaySplit(*payments, window);
  ScriptedDialog* s = splitBox();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(t->paymentDialogFlag, 2);
  EXPECT_EQ(s->text(split::kTotal), "30.00");
  EXPECT_EQ(s->text(split::kCash), "");
  EXPECT_EQ(s->text(split::kOther), "");
  EXPECT_TRUE(s->checked(split::kCheque));
  EXPECT_FALSE(s->checked(split::kEft));
  EXPECT_EQ(s->focused(), split::kCash);
  // Digits are typed in hundredths: "1000" is 10.00, so the other part becomes 30.00 - 10.00 =
  // 20.00.
  s->type(split::kCash, "1000");
  EXPECT_EQ(s->text(split::kOther), "20.00");
  s->press(split::kEft);
  s->press(1);
  EXPECT_TRUE(s->ended());
  EXPECT_FLOAT_EQ(+t->basket.paidCash, 10.00f);
  EXPECT_FLOAT_EQ(+t->basket.paidEft, 20.00f);
  EXPECT_FLOAT_EQ(+t->basket.paidCheque, 0.0f);

  ScriptedDialog* c = cashBox();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(t->paymentDialogFlag, 2);
  // The flag is still 2, but the modeless slot now holds the cash box in place of the split
  // dialog.
  EXPECT_EQ(&t->modeless->dialog(), c);
  EXPECT_EQ(c->text(cashbox::kDue), "10.00");
  c->type(cashbox::kTendered, "1500");
  EXPECT_EQ(c->text(cashbox::kChange), "5.00");
  c->press(1);
  ASSERT_EQ(server.sent.size(), 1u);
  const TransactionRecord& sent = lastSent();
  EXPECT_EQ(ReadText(sent.paymentType), "Split");
  EXPECT_FLOAT_EQ(+sent.paidCash, 10.00f);
  EXPECT_FLOAT_EQ(+sent.paidEft, 20.00f);
  // Tendered and change concern the cash part only: 15.00 - 10.00 = 5.00. The cash counter takes
  // 10.00, not the 15.00 handed over.
  EXPECT_NEAR(t->tendered, 15.00, 1e-9);
  EXPECT_NEAR(t->change, 5.00, 1e-9);
  EXPECT_NEAR(t->counters[TillCounters::kCashSales], 10.00, 1e-6);
  EXPECT_NEAR(t->counters[TillCounters::kEftSales], 20.00, 1e-6);
}

TEST_F(SplitTest, ChequeIsTheDefaultOther) {
  saleOf(30.00f);
  PaySplit(*payments, window);
  // No button is chosen here, so the remainder, 30.00 - 25.50 = 4.50, goes to cheque.
  splitBox()->type(split::kCash, "2550");
  splitBox()->press(1);
  EXPECT_FLOAT_EQ(+t->basket.paidCheque, 4.50f);
  EXPECT_FLOAT_EQ(+t->basket.paidEft, 0.0f);
  cashBox()->press(cashbox::kExact);
  EXPECT_NEAR(t->counters[TillCounters::kChequeSales], 4.50, 1e-6);
  EXPECT_NEAR(t->counters[TillCounters::kCashSales], 25.50, 1e-6);
}

TEST_F(SplitTest, CashAboveTheTotalIsRefusedAndEmptied) {
  saleOf(30.00f);
  PaySplit(*payments, window);
  ScriptedDialog* s = splitBox();
  // This is 30.01, one hundredth too much. The other part goes blank instead of showing -0.01, and
  // pressing 1 leaves the dialog open for another try.
  s->type(split::kCash, "3001");
  EXPECT_EQ(s->text(split::kOther), "");
  s->press(1);
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_EQ(ui.messages()[0].text, "Cash exceeds total");
  EXPECT_EQ(ui.messages()[0].caption, "Problem");
  EXPECT_FALSE(s->ended());
  EXPECT_EQ(s->text(split::kCash), "");
  EXPECT_EQ(cashBox(), nullptr);
  // All in cash is allowed; a negative amount counts as none.
  s->type(split::kCash, "-500");
  EXPECT_EQ(s->text(split::kOther), "30.00");
  s->type(split::kCash, "3000");
  s->press(1);
  ASSERT_NE(cashBox(), nullptr);
  EXPECT_EQ(cashBox()->text(cashbox::kDue), "30.00");
}

TEST_F(SplitTest, CancelledSplitAmountsNeverRideAlongWithALaterPayment) {
  saleOf(30.00f);
  PaySplit(*payments, window);
  splitBox()->type(split::kCash, "1000");
  splitBox()->press(split::kEft);
  splitBox()->press(1);
  cashBox()->press(2);  // the split's cash box cancelled
  // By now the basket held 10.00 cash and 20.00 EFT. Cancelling has to clear both, or the EFT part
  // would be counted again with the next payment.
  EXPECT_EQ(t->paymentDialogFlag, 0);
  EXPECT_FLOAT_EQ(+t->basket.paidEft, 0.0f);
  EXPECT_FLOAT_EQ(+t->basket.paidCash, 0.0f);
  EXPECT_EQ(t->splitCash, 0);

  PayCash(*payments, window);
  cashBox()->press(cashbox::kExact);
  ASSERT_EQ(server.sent.size(), 1u);
  EXPECT_FLOAT_EQ(+lastSent().paidCash, 30.00f);
  EXPECT_FLOAT_EQ(+lastSent().paidEft, 0.0f);
  EXPECT_FLOAT_EQ(+lastSent().paidCheque, 0.0f);
  EXPECT_NEAR(t->counters[TillCounters::kEftSales], 0, 1e-9);
}

TEST_F(SplitTest, CancelledSplitDialog) {
  saleOf(30.00f);
  PaySplit(*payments, window);
  splitBox()->press(2);
  EXPECT_EQ(t->paymentDialogFlag, 0);
  EXPECT_EQ(entryFocus, 1);
  EXPECT_EQ(cashBox(), nullptr);
}

TEST_F(SplitTest, ChequeAndEftPayTheWholeAmountWithoutADialog) {
  struct Case {
    void (*pay)(PaymentDialogs&, const SaleWindow&);
    const char* type;
    int counter;
  } cases[] = {{PayCheque, "CH", TillCounters::kChequeSales},
               {PayEft, "EFT", TillCounters::kEftSales}};
  // Both rounds run on the same till. Each checks a different counter, so 12.50 is the expected
  // figure in the second round too.
  for (const Case& c : cases) {
    saleOf(12.50f);
    c.pay(*payments, window);
    ASSERT_FALSE(server.sent.empty());
    const TransactionRecord& sent = lastSent();
    EXPECT_EQ(ReadText(sent.paymentType), c.type);
    EXPECT_FLOAT_EQ(c.counter == TillCounters::kChequeSales ? +sent.paidCheque : +sent.paidEft,
                    12.50f);
    EXPECT_FLOAT_EQ(+sent.paidCash, 0.0f);
    EXPECT_NEAR(t->counters[c.counter], 12.50, 1e-6);
    EXPECT_NEAR(t->tendered, 12.50, 1e-6);
    EXPECT_EQ(t->change, 0);
  }
  EXPECT_TRUE(ui.dialogs().empty());
}

}  // namespace
}  // namespace orvo::test
