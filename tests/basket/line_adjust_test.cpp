// "Adjust item price" and "Adjust by weight": the worked cases, the fields as the operator
// types, the refusals (the Basket unchanged by each), the re-read of the item.
#include "basket/line_adjust.h"

#include <gtest/gtest.h>

#include "adjust_fixture.h"
#include "basket/whole_discount.h"

namespace orvo {
namespace {

using test::AdjustTest;
using test::MakeItem;
namespace f = lineadj;

// Opens the adjustment dialogs on rung-up lines, types into them and presses their buttons, then
// compares field texts, basket amounts and the displayed list with worked figures. Opening a
// dialog reads the item again from the server, typing recomputes the line in the dialog, and OK
// carries the result into the basket and its totals. Refused input leaves the dialog open and the
// basket untouched. While open, a dialog is reachable through the terminal's modeless pointer and
// marked by the payment dialog flag, and both must be released on closing. The recomputation is
// also tested directly, without a dialog.
TEST_F(AdjustTest, PriceAdjustWorkedCases) {
  setTaxes(1750, 0);
  // An empty typed text means that nothing is typed and the button is pressed at once.
  struct Case {
    const char* what;
    ItemRecord item;
    bool roundDown;
    const char* typed;
    int button;  // 1 OK or the Zero button
    const char *nonTaxable, *taxable, *tax1, *total;
  };
  // 17.50 % of 5.00 is 0.875, which becomes 0.88 for an ordinary item and 0.87 for one marked
  // roundDown. The line totals are then 5.88 and 5.87.
  const Case cases[] = {
      {"17.50 % on 500", MakeItem(5, "Soap", 4.00f, kTax1And2), false, "500", 1, "0.00", "5.00",
       "0.88", "5.88"},
      {"the same rounded down", MakeItem(5, "Soap", 4.00f, kTax1And2), true, "500", 1, "0.00",
       "5.00", "0.87", "5.87"},
      {"non-taxable line", MakeItem(6, "Bread", 1.10f), false, "95", 1, "0.95", "0.00", "0.00",
       "0.95"},
      {"Zero on a 3.00 line", MakeItem(7, "Jam", 3.00f), false, "", f::kZero, "0.00", "0.00",
       "0.00", "0.00"},
      {"Zero on a taxed line", MakeItem(8, "Wine", 10.00f, kTax1And2), false, "", f::kZero, "0.00",
       "0.00", "0.00", "0.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    t.basket = TransactionRecord{};
    view.clearLines();
    ringUp(MakeItem(1, "Milk", 1.00f));  // an earlier line the adjustment leaves alone
    ItemRecord item = c.item;
    // ringUp also stores the item on the server, so the re-read when the dialog opens brings the
    // same rounding mark.
    item.roundDown = c.roundDown;
    ringUp(item);
    const double otherTotal = 1.00;
    ScriptedDialog& d = openPrice();
    if (*c.typed) d.type(f::kAmount, c.typed);
    d.press(c.button);
    EXPECT_TRUE(d.ended());
    const TransactionRecord& b = t.basket;
    EXPECT_EQ(money(b.nonTaxable[1]), c.nonTaxable);
    EXPECT_EQ(money(b.taxable[1]), c.taxable);
    EXPECT_EQ(money(b.tax1[1]), c.tax1);
    EXPECT_EQ(money(b.lineTotal[1]), c.total);
    // Its share of the totals moved with it.
    EXPECT_EQ(money(b.grandTotal), money(otherTotal + AmountValue(c.total)));
    // Milk carries no tax, so the basket's tax 1 is that of the adjusted line alone.
    EXPECT_EQ(money(b.totalTax1), c.tax1);
    EXPECT_EQ(money(b.subtotal),
              money(otherTotal + AmountValue(c.nonTaxable) + AmountValue(c.taxable)));
    EXPECT_EQ(view.lines.back(), std::string(ReadText(item.description)) + " (100)  " + c.total);
    EXPECT_EQ(view.selected, 1);
    EXPECT_EQ(t.paymentDialogFlag, 0);
    EXPECT_TRUE(ui.messages().empty());
  }
}

TEST_F(AdjustTest, WeightWorkedCases) {
  setTaxes(1750, 0);
  // listEntry is an index into the weight list, not a weight.
  struct Case {
    const char* what;
    ItemRecord item;
    int listEntry;      // chosen from the weight list, -1 none
    const char* typed;  // typed into the weight field
    const char* price;  // "Price before tax"
    const char* total;  // line total after OK
  };
  // The retail price is for a weight of 100, so 250 at 1.20 gives 1.20 * 250 / 100 = 3.00. Ham
  // gives 4.00 * 50 / 100 = 2.00, and 17.50 % tax of 0.35 brings it to 2.35. The accepted weights
  // run from 1 to 100000; outside them the price stays at that of the preset weight.
  const Case cases[] = {
      {"250 typed at 1.20", MakeItem(20, "Nuts", 1.20f), -1, "250", "3.00", "3.00"},
      {"250 chosen at 1.20", MakeItem(20, "Nuts", 1.20f), 249, "", "3.00", "3.00"},
      {"taxed, 50 at 4.00", MakeItem(21, "Ham", 4.00f, kTax1Only), -1, "50", "2.00", "2.35"},
      {"100000 typed", MakeItem(22, "Rice", 0.05f), -1, "100000", "50.00", "50.00"},
      {"0 typed is ignored", MakeItem(23, "Oats", 1.20f), -1, "0", "1.20", "1.20"},
      {"100001 typed is ignored", MakeItem(23, "Oats", 1.20f), -1, "100001", "1.20", "1.20"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    t.basket = TransactionRecord{};
    view.clearLines();
    ringUp(c.item);
    ScriptedDialog& d = openWeight();
    EXPECT_EQ(d.title(), "Adjust by weight");
    EXPECT_EQ(d.items(f::kWeightList).size(), 2000u);
    // The preset weight of 100 makes the starting price equal to the item's retail price.
    EXPECT_EQ(d.text(f::kWeightList), "100");
    EXPECT_EQ(d.focused(), f::kAmount);
    // Entry i stands for weight i + 1, so entry 249 is 250.
    if (c.listEntry >= 0) d.choose(f::kWeightList, c.listEntry);
    if (*c.typed) d.type(f::kAmount, c.typed);
    EXPECT_EQ(d.text(f::kPriceBeforeTax), c.price);
    d.press(1);
    EXPECT_TRUE(d.ended());
    EXPECT_EQ(money(t.basket.lineTotal[0]), c.total);
    EXPECT_EQ(money(t.basket.grandTotal), c.total);
  }
}

TEST_F(AdjustTest, PriceDialogShowsTheLineAndRecomputesAsTyped) {
  setTaxes(1750, 500);
  ItemRecord item = MakeItem(31, "Cheddar", 4.00f, kTax1And2, 12);
  item.costPrice = 2.20f;
  ringUp(item);
  // With two different prices the test can tell the sources apart: the list price comes from the
  // re-read (4.40), the taxable amount from the basket line (4.00).
  server.byNumber[31].retailPrice = 4.40f;  // changed on the server since it was rung up
  ScriptedDialog& d = openPrice();
  EXPECT_EQ(d.title(), "Adjust item price");
  EXPECT_EQ(server.requests.size(), 2u);  // the re-read
  // One wait box for ringing up and one for the re-read.
  EXPECT_EQ(ui.pleaseWaitCount(), 2);
  EXPECT_FALSE(ui.pleaseWaitOpen());
  EXPECT_EQ(t.paymentDialogFlag, 2);
  EXPECT_EQ(t.modeless->dialog().text(f::kAmount), "");
  EXPECT_EQ(d.text(f::kItemNumber), "31");
  EXPECT_EQ(d.text(f::kDescription), "Cheddar");
  EXPECT_EQ(d.text(f::kCost), "2.20");  // 41186 is 0: every operator sees it
  EXPECT_EQ(d.text(f::kListPrice), "4.40");
  EXPECT_EQ(d.text(f::kTaxable), "4.00");
  // On 4.00, tax 1 at 17.50 % is 0.70 and tax 2 at 5 % is 0.20, which makes 4.90.
  EXPECT_EQ(d.text(f::kTax1), "0.70");
  EXPECT_EQ(d.text(f::kTax2), "0.20");
  EXPECT_EQ(d.text(f::kLineTotal), "4.90");
  EXPECT_EQ(d.focused(), f::kAmount);
  // Centred over the main window, bottom edge 10 pixels above its bottom.
  EXPECT_EQ(d.x(), (1024 - d.width()) / 2);
  EXPECT_EQ(d.y() + d.height(), 712 - 10);

  // The field takes cents, so 1000 is 10.00; taxes of 1.75 and 0.50 bring the line to 12.25.
  d.type(f::kAmount, "1000");
  EXPECT_EQ(d.text(f::kTaxable), "10.00");
  EXPECT_EQ(d.text(f::kTax1), "1.75");
  EXPECT_EQ(d.text(f::kTax2), "0.50");
  EXPECT_EQ(d.text(f::kLineTotal), "12.25");
  d.type(f::kAmount, "0");  // not above 0: the fields stay
  EXPECT_EQ(d.text(f::kLineTotal), "12.25");
  // OK stores the amounts last computed, so the line becomes 12.25 although 0 was typed after
  // them.
  d.press(1);
  EXPECT_EQ(money(t.basket.grandTotal), "12.25");
  EXPECT_EQ(money(t.basket.totalTax2), "0.50");
  EXPECT_EQ(view.lines.back(), "Cheddar (12)  12.25");
  // Closing the dialog gives the focus back to the entry box once.
  EXPECT_EQ(entryFocus, 1);
  EXPECT_EQ(t.modeless, nullptr);
}

TEST_F(AdjustTest, CostPriceHiddenFromOtherOperatorsWhenSoSet) {
  ItemRecord item = MakeItem(31, "Cheddar", 4.00f);
  item.costPrice = 2.20f;
  ringUp(item);
  t.live.setOptionLong(kOptCostSetting, 2);
  // With this setting operators 1 and 2 see the cost, while 3 and 7 get an empty field.
  for (std::int64_t op : {1, 2, 3, 7}) {
    t.live.operatorNumber = op;
    ScriptedDialog& d = openPrice();
    EXPECT_EQ(d.text(f::kCost), op <= 2 ? "2.20" : "") << op;
    // Cancel closes the dialog, so the next operator opens a new one.
    d.press(2);
  }
}

TEST_F(AdjustTest, RefusalsLeaveTheBasketUnchanged) {
  setTaxes(1750, 0);
  ringUp(MakeItem(40, "Shirt", 20.00f, kTax1And2));
  ringUp(MakeItem(41, "Tie", 10.00f));
  // 30.00 off the 33.50 on the total: the 10.00 line can no longer be cut to nothing.
  {
    ScriptedDialog& d = openDiscount(false);
    d.type(lineadj::kAmount, "3000");
    d.press(1);
  }
  // The Shirt is 20.00 plus 3.50 tax and the Tie 10.00, 33.50 together. The refusals below depend
  // on exactly 3.50 being left, so the test stops here if it is not.
  ASSERT_EQ(money(t.basket.grandTotal), "3.50");
  struct Case {
    const char* what;
    bool weight;
    int field;
    const char* typed;
    const char* message;
  };
  // The price field takes digits as cents, so "3.50" is refused there, while the weight dialog's
  // price field takes a decimal point. Zeroing the Tie would leave 3.50 - 10.00, and pricing it at
  // 0.01 would leave 3.50 - 9.99, both below 0. 9999999900 cents is 99999999.00, far over the
  // limit.
  const Case cases[] = {
      {"negative price", false, f::kAmount, "-500", "Invalid price"},
      {"letters", false, f::kAmount, "12ab", "Invalid price"},
      {"a decimal point", false, f::kAmount, "3.50", "Invalid price"},
      {"thirteen digits", false, f::kAmount, "1234567890123", "Invalid price"},
      {"cut below the discount", false, f::kAmount, "", "Discount exceeds transaction"},
      {"above the transaction limit", false, f::kAmount, "9999999900",
       "Transaction limit 100000.00"},
      {"negative weight price", true, f::kPriceBeforeTax, "-3.00", "Invalid price"},
      {"weight price in letters", true, f::kPriceBeforeTax, "abc", "Invalid price"},
      {"weight price below the discount", true, f::kPriceBeforeTax, "0.01",
       "Discount exceeds transaction"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TransactionRecord before = t.basket;
    const std::vector<std::string> lines = view.lines;
    ScriptedDialog& d = c.weight ? openWeight() : openPrice();
    if (*c.typed) d.type(c.field, c.typed);
    // The one price case with nothing typed goes through the Zero button; the others press OK.
    d.press(*c.typed || c.weight ? 1 : f::kZero);
    ASSERT_FALSE(ui.messages().empty());
    EXPECT_EQ(ui.messages().back().text, c.message);
    EXPECT_EQ(ui.messages().back().caption, "Problem");
    EXPECT_FALSE(d.ended());  // the dialog stays open
    // The focus goes to the field that was refused, ready for another try.
    EXPECT_EQ(d.focused(), c.field);
    EXPECT_TRUE(sameBasket(before));
    EXPECT_EQ(view.lines, lines);
    d.press(2);
    EXPECT_TRUE(sameBasket(before));
    EXPECT_EQ(t.paymentDialogFlag, 0);
  }
}

TEST_F(AdjustTest, ServerDownWhileRereadingTheItem) {
  ringUp(MakeItem(50, "Lamp", 12.00f));
  const TransactionRecord before = t.basket;
  const ItemRecord current = t.item;
  // Set after ringing up, which needs a working server.
  server.failure = Status::Rpc(0x6BA, "server unavailable");
  for (bool weight : {false, true}) {
    SCOPED_TRACE(weight ? "weight" : "price");
    const std::size_t shown = ui.messages().size();
    // The dialog opens even though the re-read failed, with its fields empty.
    ScriptedDialog& d = weight ? openWeight() : openPrice();
    ASSERT_EQ(ui.messages().size(), shown + 1);
    EXPECT_EQ(ui.messages().back().text, "Network error: (0x6ba)\n");
    EXPECT_EQ(ui.messages().back().caption, "Problem");
    for (int id :
         {f::kItemNumber, f::kDescription, f::kCost, f::kListPrice, f::kNonTaxable, f::kLineTotal})
      EXPECT_EQ(d.text(id), "") << id;
    // A failed re-read must not overwrite the terminal's current item.
    EXPECT_EQ(std::memcmp(&t.item, &current, sizeof current), 0);
    // Nothing to work the line out from: only Cancel is left.
    EXPECT_FALSE(d.enabled(1));
    if (!weight) {
      EXPECT_FALSE(d.enabled(f::kZero));
    }
    d.type(f::kAmount, "500");
    // Without an item no amount can be worked out, so typing leaves the total empty.
    EXPECT_EQ(d.text(f::kLineTotal), "");
    d.press(2);
    EXPECT_TRUE(sameBasket(before));
    EXPECT_EQ(t.paymentDialogFlag, 0);
  }
  // The item gone from the server: the lookup's own message, nothing changes.
  server.failure = Status::Ok();
  // The call now succeeds but finds no item, which gives a different message from a network error
  // and still disables OK.
  server.byNumber.erase(50);
  ScriptedDialog& d = openPrice();
  EXPECT_EQ(ui.messages().back().text, "Invalid entry");
  EXPECT_FALSE(d.enabled(1));
  d.press(2);
  EXPECT_TRUE(sameBasket(before));
}

TEST_F(AdjustTest, KeypadDigitsReachTheOpenDialog) {
  setTaxes(1750, 0);
  ringUp(MakeItem(5, "Soap", 4.00f, kTax1And2));
  ScriptedDialog& d = openPrice();
  // As the main window's keypad does: append to 1101 and tell the procedure.
  ASSERT_EQ(t.modelessProc != nullptr, true);
  // The procedure runs after each digit, so the amount goes through 0.05 and 0.50 before it
  // reaches 5.00 and the total 5.88.
  for (char digit : std::string("500")) {
    Dialog& open = t.modeless->dialog();
    open.setText(1101, open.text(1101) + digit);
    t.modelessProc->changed(open, 1101);
  }
  EXPECT_EQ(d.text(f::kLineTotal), "5.88");
  d.press(1);
  EXPECT_EQ(money(t.basket.grandTotal), "5.88");
}

TEST_F(AdjustTest, AnEmptyBasketOpensNothing) {
  dialogs.adjustPrice();
  dialogs.adjustByWeight();
  dialogs.addDiscount();
  EXPECT_TRUE(ui.dialogs().empty());
  // Each of the three refused openings hands the focus back to the entry box.
  EXPECT_EQ(entryFocus, 3);
  EXPECT_EQ(t.paymentDialogFlag, 0);
  ringUp(MakeItem(5, "Soap", 4.00f));
  ScriptedDialog& d = openPrice();
  EXPECT_EQ(&t.modeless->dialog(), &d);
  // Escape closes like Cancel, clearing both the flag and the pointer.
  d.escape();
  EXPECT_EQ(t.paymentDialogFlag, 0);
  EXPECT_EQ(t.modeless, nullptr);
}

TEST_F(AdjustTest, RecomputationRules) {
  ParametersRecord p{};
  p.setOption(kOptTax1Charged, 1);
  p.setOption(kOptTax1Rate, 1750);
  p.setOption(kOptTax2Charged, 1);
  p.setOption(kOptTax2Rate, 1000);
  struct Case {
    const char* what;
    std::int32_t taxCode;
    bool tax2OnTax1;
    LineAmounts current;
    double price;
    LineAmounts expected;
  };
  // Amounts stand in the order non-taxable, taxable, tax 1, tax 2, total. With tax 2 on tax 1 the
  // base is 5.88, and 10 % of it is 0.588, so 0.59 instead of 0.50. The line's own split decides
  // where the price goes: the line with 2 in the non-taxable column stays untaxed although its
  // item has both taxes.
  const Case cases[] = {
      {"both taxes", kTax1And2, false, {0, 1, 0, 0, 1}, 5.00, {0, 5, 0.88f, 0.50f, 6.38f}},
      {"tax 2 on tax 1", kTax1And2, true, {0, 1, 0, 0, 1}, 5.00, {0, 5, 0.88f, 0.59f, 6.47f}},
      {"tax 1 only", kTax1Only, false, {0, 1, 0, 0, 1}, 5.00, {0, 5, 0.88f, 0, 5.88f}},
      {"tax 2 only", kTax2Only, false, {0, 1, 0, 0, 1}, 5.00, {0, 5, 0, 0.50f, 5.50f}},
      {"non-taxable line", kTax1And2, false, {2, 0, 0, 0, 2}, 5.00, {5, 0, 0, 0, 5}},
      // A line priced 0 keeps to its item's tax code.
      {"zeroed non-taxable item", kNonTaxable, false, {0, 0, 0, 0, 0}, 5.00, {5, 0, 0, 0, 5}},
      {"zeroed taxed item", kTax1Only, false, {0, 0, 0, 0, 0}, 5.00, {0, 5, 0.88f, 0, 5.88f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    p.setOption(kOptTax2OnTax1, c.tax2OnTax1);
    const ItemRecord item = MakeItem(1, "X", 1.00f, c.taxCode);
    const LineAmounts got = RecomputeLine(p, item, c.current, c.price);
    // Comparing formatted money checks the amounts to the cent and ignores float noise.
    EXPECT_EQ(money(got.nonTaxable), money(c.expected.nonTaxable));
    EXPECT_EQ(money(got.taxable), money(c.expected.taxable));
    EXPECT_EQ(money(got.tax1), money(c.expected.tax1));
    EXPECT_EQ(money(got.tax2), money(c.expected.tax2));
    EXPECT_EQ(money(got.total), money(c.expected.total));
  }
}

}  // namespace
}  // namespace orvo
