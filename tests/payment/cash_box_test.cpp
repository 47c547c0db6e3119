// The cash box: cents entry, the change field, OK, Exact amount and the note buttons, the
// checks before a payment, cancelling, the position rule.
#include "payment/payment_templates.h"
#include "payment_fixture.h"

namespace orvo::test {
namespace {

// Plays the cash box as an operator would: opens it with PayCash, types or presses a button, and
// compares the dialog, the till's state and the record sent to the server. The box is modeless, so
// PayCash returns while it is still open and the tests go on working with it. While it is open the
// till's payment flag is 2 and its modeless pointer is set; paying or cancelling clears both.
constexpr Rgb kRed{200, 40, 40};
constexpr Rgb kPale{240, 240, 200};

class CashBoxTest : public PaymentTest {};

TEST_F(CashBoxTest, OpensWithTotalDueFlagPositionAndLargeFont) {
  ui.setMainWindowRect({100, 40, 1024, 712});
  saleOf(12.34f);
  PayCash(*payments, window);
  ScriptedDialog* d = cashBox();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(t->paymentDialogFlag, 2);
  ASSERT_NE(t->modeless, nullptr);
  EXPECT_EQ(&t->modeless->dialog(), d);
  EXPECT_EQ(d->text(cashbox::kDue), "12.34");
  EXPECT_EQ(d->text(cashbox::kTendered), "");
  EXPECT_EQ(d->text(cashbox::kChange), "");
  EXPECT_EQ(d->focused(), cashbox::kTendered);
  // Centred across the main window, whose rectangle is left, top, width, height. Its lower edge
  // stays 10 above the window's own: 40 + 712 - 10 = 742.
  EXPECT_EQ(d->x(), 100 + (1024 - d->width()) / 2);
  EXPECT_EQ(d->y(), 40 + 712 - 10 - d->height());
  EXPECT_TRUE(CashBoxTemplate(true).controls.at(3).style & kStyleLargeFont);
  EXPECT_FALSE(CashBoxTemplate(false).controls.at(3).style & kStyleLargeFont);
}

// Digits are read as cents: "2000" is 20.00, and 20.00 - 12.34 leaves 7.66. Exact money gives
// "0.00" on pale, while too little, or nothing typed, gives an empty field on red.
TEST_F(CashBoxTest, ChangeFieldFollowsTheTypedAmount) {
  struct Case {
    float total;
    const char* typed;
    const char* change;
    Rgb colour;
  } cases[] = {
      {12.34f, "2000", "7.66", kPale}, {12.34f, "1200", "", kRed},
      {12.34f, "1234", "0.00", kPale}, {0.05f, "5", "0.00", kPale},
      {10.00f, "", "", kRed},          {10.00f, "10001", "90.01", kPale},
  };
  for (const Case& c : cases) {
    // Cancelling keeps the sale, so without a fresh basket the next total would be added to this
    // one.
    t->basket = TransactionRecord{};
    saleOf(c.total);
    PayCash(*payments, window);
    ScriptedDialog* d = cashBox();
    ASSERT_NE(d, nullptr);
    d->type(cashbox::kTendered, c.typed);
    EXPECT_EQ(d->text(cashbox::kChange), c.change) << c.typed;
    ASSERT_TRUE(d->background(cashbox::kChange).has_value());
    EXPECT_EQ(*d->background(cashbox::kChange), c.colour) << c.typed;
    // Closes the box before the next turn; PayCash does nothing while a payment dialog is open.
    d->press(2);
    EXPECT_EQ(t->paymentDialogFlag, 0);
  }
}

// OK uses the typed amount and a note button its face value, and both are refused below the total.
// Exact amount ignores the field: with "50" typed, 12.34 is still tendered.
TEST_F(CashBoxTest, WaysOfPaying) {
  struct Case {
    float total;
    const char* typed;  // typed, then OK; null: press `button`
    int button;
    const char* message;  // null: paid
    double tendered, change;
  } cases[] = {
      {12.34f, "2000", 1, nullptr, 20.00, 7.66},
      {12.34f, "1234", 1, nullptr, 12.34, 0.00},
      {12.34f, "1200", 1, kLessThanTotal, 0, 0},
      {12.34f, "", 1, kLessThanTotal, 0, 0},
      {12.34f, nullptr, cashbox::kNote20, nullptr, 20.00, 7.66},
      {25.00f, nullptr, cashbox::kNote20, kLessThanTotal, 0, 0},
      {10.00f, nullptr, cashbox::kNote10, nullptr, 10.00, 0.00},
      {4.99f, nullptr, cashbox::kNote5, nullptr, 5.00, 0.01},
      {12.34f, "50", cashbox::kExact, nullptr, 12.34, 0.00},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed ? c.typed : "button");
    t->basket = TransactionRecord{};
    server.sent.clear();
    // Messages pile up over the cases, so each case is judged by how many it adds.
    const std::size_t shown = ui.messages().size();
    saleOf(c.total);
    PayCash(*payments, window);
    ScriptedDialog* d = cashBox();
    ASSERT_NE(d, nullptr);
    if (c.typed) d->type(cashbox::kTendered, c.typed);
    d->press(c.button);
    if (c.message) {
      ASSERT_EQ(ui.messages().size(), shown + 1);
      EXPECT_EQ(ui.messages().back().text, c.message);
      EXPECT_EQ(ui.messages().back().caption, "Problem");
      // A refusal leaves the box open with the focus back in the amount field, so the operator can
      // correct it. The press of 2 below closes it for the next case.
      EXPECT_FALSE(d->ended());
      EXPECT_EQ(d->focused(), cashbox::kTendered);
      EXPECT_EQ(t->paymentDialogFlag, 2);
      EXPECT_TRUE(server.sent.empty());
      d->press(2);
      continue;
    }
    EXPECT_EQ(ui.messages().size(), shown);
    EXPECT_TRUE(d->ended());
    ASSERT_EQ(server.sent.size(), 1u);
    EXPECT_NEAR(t->tendered, c.tendered, 1e-9);
    EXPECT_NEAR(t->change, c.change, 1e-9);
    // What was due is recorded as paid in cash, not what was handed over.
    EXPECT_FLOAT_EQ(+lastSent().paidCash, c.total);
    EXPECT_EQ(ReadText(lastSent().paymentType), "Cash");
    EXPECT_EQ(t->paymentDialogFlag, 0);
    EXPECT_EQ(t->modeless, nullptr);
  }
}

TEST_F(CashBoxTest, EmptyBasketOrOpenDialogStopsEveryPayment) {
  using Pay = void (*)(PaymentDialogs&, const SaleWindow&);
  for (Pay pay : {Pay{PayCash}, Pay{PaySplit}, Pay{PayCheque}, Pay{PayEft}}) pay(*payments, window);
  // One message for each of the four ways to pay, and each time the focus goes back to the entry
  // box.
  EXPECT_EQ(texts(), std::vector<std::string>(4, kPleaseSelectItems));
  EXPECT_EQ(entryFocus, 4);
  EXPECT_TRUE(ui.dialogs().empty());
  EXPECT_TRUE(server.sent.empty());

  saleOf(3.00f);
  PayCash(*payments, window);
  ASSERT_NE(cashBox(), nullptr);
  for (Pay pay : {Pay{PayCash}, Pay{PaySplit}, Pay{PayCheque}, Pay{PayEft}}) pay(*payments, window);
  EXPECT_EQ(ui.dialogs().size(), 1u);
  EXPECT_TRUE(server.sent.empty());
  // With the cash box open the four calls are ignored silently: still the four messages from the
  // empty basket, and no second dialog.
  EXPECT_EQ(ui.messages().size(), 4u);
}

TEST_F(CashBoxTest, CancelClearsFlagAndFocusesTheEntryBox) {
  saleOf(3.00f);
  PayCash(*payments, window);
  cashBox()->type(cashbox::kTendered, "500");
  cashBox()->press(2);
  EXPECT_EQ(t->paymentDialogFlag, 0);
  EXPECT_EQ(t->modeless, nullptr);
  EXPECT_EQ(entryFocus, 1);
  // The typed 5.00 is dropped with the box; the tendered sum is set only by a payment that goes
  // through.
  EXPECT_EQ(t->tendered, 0);
  EXPECT_EQ(t->basket.lineCount(), 1);
  EXPECT_TRUE(server.sent.empty());
}

TEST_F(CashBoxTest, KeypadTypingReachesTheChangeField) {
  saleOf(12.34f);
  PayCash(*payments, window);
  ASSERT_NE(t->modelessProc, nullptr);
  Dialog& d = t->modeless->dialog();
  // What the main window's keypad does: write the field and tell the procedure.
  for (const char* text : {"2", "20", "200", "2000"}) {
    d.setText(cashbox::kTendered, text);
    // The change is recomputed from the whole text at each call, so only the last one, 20.00
    // against 12.34, decides the 7.66.
    t->modelessProc->changed(d, cashbox::kTendered);
  }
  EXPECT_EQ(d.text(cashbox::kChange), "7.66");
  cashBox()->press(1);
  EXPECT_NEAR(t->change, 7.66, 1e-9);
}

}  // namespace
}  // namespace orvo::test
