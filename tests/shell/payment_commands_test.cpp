// The payment commands from the main window: F5 opens the cash box, the on-screen keypad
// types into its amount and the change follows, basket commands are held off meanwhile.
#include <gtest/gtest.h>

#include "payment/payment_templates.h"
#include "shell/command_ids.h"
#include "shell/command_table.h"
#include "shell_fixture.h"

namespace orvo::testing {
namespace {

class PaymentCommandsTest : public ShellTest {
 protected:
  void saleOf(float total) {
    openSale();
    t().basket.grandTotal = total;
    t().basket.nonTaxable[0] = total;
    t().basket.lineTotal[0] = total;
  }
};

TEST_F(PaymentCommandsTest, KeypadTypesIntoTheCashBoxAndTheChangeFollows) {
  saleOf(12.34f);
  EXPECT_TRUE(DispatchCommand(s(), cmd::kCash));
  ScriptedDialog* box = ui.modeless("CashBox");
  ASSERT_NE(box, nullptr);
  for (int digit : {2, 0, 0, 0}) DispatchCommand(s(), cmd::kKeypad0 + digit);
  EXPECT_EQ(box->text(cashbox::kTendered), "2000");
  EXPECT_EQ(box->text(cashbox::kChange), "7.66");
  DispatchCommand(s(), cmd::kKeypadErase);
  EXPECT_EQ(box->text(cashbox::kChange), "");  // 2.00 is short

  // Held off while the box is open: the sale stays, the focus goes back to the amount.
  box->focus(cashbox::kChange);
  DispatchCommand(s(), cmd::kEmptyBasket);
  EXPECT_TRUE(saleOpen());
  EXPECT_EQ(box->focused(), cashbox::kTendered);
  DispatchCommand(s(), cmd::kEft);
  EXPECT_EQ(ui.dialogs().size(), 1u);
  box->press(2);
  EXPECT_EQ(t().paymentDialogFlag, 0);
  EXPECT_GT(view.entryFocus, 0);
}

TEST_F(PaymentCommandsTest, ChequeWithTheServerDownKeepsTheSale) {
  saleOf(5.00f);
  EXPECT_TRUE(DispatchCommand(s(), cmd::kPayCheque));
  ASSERT_FALSE(ui.messages().empty());
  EXPECT_EQ(ui.messages().back().text, "Network error");
  EXPECT_TRUE(saleOpen());
  EXPECT_EQ(t().paymentDialogFlag, 0);
}

TEST_F(PaymentCommandsTest, EmptyBasketSaysPleaseSelectItems) {
  for (int id : {cmd::kCash, cmd::kSplit, cmd::kPayCheque, cmd::kEft}) DispatchCommand(s(), id);
  ASSERT_EQ(ui.messages().size(), 4u);
  for (const auto& m : ui.messages()) EXPECT_EQ(m.text, "Please select items");
  EXPECT_TRUE(ui.dialogs().empty());
}

}  // namespace
}  // namespace orvo::testing
