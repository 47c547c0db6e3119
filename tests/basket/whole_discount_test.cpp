// "Discount total" on the grand total and before tax: the worked cases, the percent lists, the
// amended total as typed, the refusals.
#include "basket/whole_discount.h"

#include <gtest/gtest.h>

#include "adjust_fixture.h"

namespace orvo {
namespace {

using test::AdjustTest;
using test::MakeItem;
namespace f = wholedisc;

// Drives the discount dialog as a cashier would, by choosing a percentage or typing an amount, and
// then checks the basket's totals. openDiscount(false) takes the discount off the grand total,
// while openDiscount(true) takes it off the amounts before tax and so changes the taxes too.
// Button 1 accepts and button 2 leaves without a change. A refused entry keeps the dialog open and
// the basket untouched. Removing lines afterwards is tested as well, because the discount outlives
// the line it was given with.
TEST_F(AdjustTest, DiscountOnTheTotalWorkedCase) {
  ringUp(MakeItem(1, "Boots", 50.00f));
  struct Step {
    int percent;        // entry of the percent list, -1 none
    const char* typed;  // typed into 1101 instead
    const char* field;  // what 1101 then holds
    const char* amended;
    const char *discount, *grandTotal;
  };
  // The field holds cents without a decimal point. Entries go up by 0.50 %, so entry 20 is 10.00
  // %, and 10 % of 50.00 is written as 500.
  const Step steps[] = {
      {20, "", "500", "45.00", "5.00", "45.00"},     // 10.00 % chosen
      {-1, "300", "300", "47.00", "3.00", "47.00"},  // again, typed: it replaces the first
      {-1, "", "", "47.00", "0.00", "50.00"},        // nothing typed: no discount any more
  };
  // The steps share one basket, so each dialog after the first opens on a sale already discounted.
  // The 3.00 is taken from the full 50.00, giving 47.00, not from the 45.00 left by the first
  // step.
  for (const Step& s : steps) {
    SCOPED_TRACE(s.field);
    ScriptedDialog& d = openDiscount(false);
    EXPECT_EQ(d.title(), "Discount total");
    // The field starts empty even when a discount is in force, which is why accepting it untouched
    // removes that discount. The amended total shows 47.00 until then.
    EXPECT_EQ(d.text(f::kAmount), "");
    EXPECT_EQ(d.text(f::kPercent), "0.00");
    EXPECT_EQ(d.focused(), f::kAmount);
    if (s.percent >= 0) d.choose(f::kPercent, s.percent);
    if (*s.typed) d.type(f::kAmount, s.typed);
    EXPECT_EQ(d.text(f::kAmount), s.field);
    EXPECT_EQ(d.text(f::kAmended), s.amended);
    d.press(1);
    EXPECT_TRUE(d.ended());
    EXPECT_EQ(money(t.basket.totalDiscount), s.discount);
    EXPECT_EQ(money(t.basket.grandTotal), s.grandTotal);
    // No other total and no line changes.
    EXPECT_EQ(money(t.basket.subtotal), "50.00");
    EXPECT_EQ(money(t.basket.lineTotal[0]), "50.00");
    EXPECT_EQ(t.paymentDialogFlag, 0);
  }
}

TEST_F(AdjustTest, DiscountBeforeTaxWorkedCases) {
  setTaxes(1750, 0);
  struct Case {
    const char* what;
    std::vector<ItemRecord> lines;
    const char* typed;
    const char *nonTaxable, *taxable, *tax1, *subtotal, *grandTotal;
  };
  // The discount is shared in proportion to the two totals. For the mixed sale 10.00 splits into
  // 4.00 off the 40.00 and 6.00 off the 60.00; tax on the remaining 54.00 is 9.45, so the sale
  // comes to 90.00 + 9.45 = 99.45.
  const Case cases[] = {
      {"taxable only",
       {MakeItem(1, "Coat", 100.00f, kTax1And2)},
       "1000",
       "0.00",
       "90.00",
       "15.75",
       "90.00",
       "105.75"},
      {"mixed",
       {MakeItem(2, "Books", 40.00f), MakeItem(3, "Pens", 60.00f, kTax1And2)},
       "1000",
       "36.00",
       "54.00",
       "9.45",
       "90.00",
       "99.45"},
      {"non-taxable only",
       {MakeItem(2, "Books", 40.00f)},
       "250",
       "37.50",
       "0.00",
       "0.00",
       "37.50",
       "37.50"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    t.basket = TransactionRecord{};
    for (const ItemRecord& item : c.lines) ringUp(item);
    ScriptedDialog& d = openDiscount(true);
    EXPECT_EQ(d.text(f::kAmended), money(t.basket.subtotal));
    // From 0.00 to 80.00 in steps of 0.50 makes 161 entries; the list for the grand total stops at
    // 20.00 and has 41.
    EXPECT_EQ(d.items(f::kPercent).size(), 161u);
    EXPECT_EQ(d.items(f::kPercent).back(), "80.00");
    d.type(f::kAmount, c.typed);
    d.press(1);
    EXPECT_TRUE(d.ended());
    const TransactionRecord& b = t.basket;
    EXPECT_EQ(money(b.totalNonTaxable), c.nonTaxable);
    EXPECT_EQ(money(b.totalTaxable), c.taxable);
    EXPECT_EQ(money(b.totalTax1), c.tax1);
    EXPECT_EQ(money(b.subtotal), c.subtotal);
    EXPECT_EQ(money(b.grandTotal), c.grandTotal);
    EXPECT_EQ(money(b.totalDiscount), money(CentsEntryValue(c.typed)));
  }
}

TEST_F(AdjustTest, BeforeTaxDiscountsAddUpAndFollowTheThreshold) {
  setTaxes(1750, 0);
  t.live.setOptionLong(kOptTax1Threshold, 2);
  t.live.amountFloats[0] = 50.00f;                  // the tax-1 threshold
  ringUp(MakeItem(1, "Coat", 100.00f, kTax1And2));  // tax 1 on the 50.00 above the threshold
  ASSERT_EQ(money(t.basket.totalTax1), "8.75");
  ScriptedDialog& first = openDiscount(true);
  first.type(f::kAmount, "2000");
  first.press(1);
  // Taxable falls from 100.00 to 80.00, so the tax becomes 8.75 * 0.8 = 7.00. It is not worked out
  // afresh from the 30.00 above the threshold, which would give 5.25.
  EXPECT_EQ(money(t.basket.totalTax1), "7.00");  // scaled with the taxable total
  ScriptedDialog& second = openDiscount(true);
  second.type(f::kAmount, "3000");  // taxable 50.00: no longer above the threshold
  second.press(1);
  // Unlike discounts on the grand total, these add up: 20.00 + 30.00.
  EXPECT_EQ(money(t.basket.totalDiscount), "50.00");
  EXPECT_EQ(money(t.basket.totalTaxable), "50.00");
  EXPECT_EQ(money(t.basket.totalTax1), "0.00");
  EXPECT_EQ(money(t.basket.grandTotal), "50.00");
}

TEST_F(AdjustTest, PercentListsAndTheirAmounts) {
  EXPECT_EQ(PercentList(kPercentsOnTotal).size(), 41u);
  EXPECT_EQ(PercentList(kPercentsOnTotal)[1], "0.50");
  EXPECT_EQ(PercentList(kPercentsOnTotal).back(), "20.00");
  struct Case {
    double base;
    int entry;
    // Results are whole cents. Ten percent of 45.15 is 451.5 cents and gives 451, and 0.5 % of
    // 33.33 is 16.665 cents and gives 16. The float for 45.10 lies slightly below it, so plain
    // cutting would lose a cent and give 450.
    std::int64_t cents;
  } cases[] = {
      {50.00, 20, 500},  {45.10f, 20, 451},  // the float 45.0999985 still gives the whole cent
      {45.15f, 20, 451},                     // cut, never rounded up
      {33.33f, 1, 16},   {100.00, 160, 8000}, {12.34f, 0, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(PercentCents(c.base, c.entry), c.cents) << c.base;

  ringUp(MakeItem(1, "Boots", 45.10f));
  ScriptedDialog& d = openDiscount(false);
  EXPECT_EQ(d.items(f::kPercent).size(), 41u);
  d.choose(f::kPercent, 20);
  // The dialog has to reach the same 451 from the basket's float total, leaving 45.10 - 4.51 =
  // 40.59.
  EXPECT_EQ(d.text(f::kAmount), "451");
  EXPECT_EQ(d.text(f::kAmended), "40.59");
  d.press(2);
}

TEST_F(AdjustTest, DiscountRefusals) {
  setTaxes(1750, 0);
  ringUp(MakeItem(2, "Books", 40.00f));
  ringUp(MakeItem(3, "Pens", 60.00f, kTax1And2));  // grand total 110.50, before tax 100.00
  struct Case {
    const char* what;
    bool beforeTax;
    const char* typed;
    const char* amended;  // while typed
  };
  // The first two amounts are one cent over their limits of 110.50 and 100.00. The amended total
  // goes blank as soon as the entry is invalid, before any button is pressed.
  const Case cases[] = {
      {"above the grand total", false, "11051", ""},
      {"above the total before tax", true, "10001", ""},
      {"negative", false, "-500", ""},
      {"letters", true, "5x", ""},
      {"thirteen digits", false, "1234567890123", ""},
  };
  const TransactionRecord before = t.basket;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedDialog& d = openDiscount(c.beforeTax);
    d.type(f::kAmount, c.typed);
    EXPECT_EQ(d.text(f::kAmended), c.amended);
    d.press(1);
    ASSERT_FALSE(ui.messages().empty());
    EXPECT_EQ(ui.messages().back().text, "Invalid discount");
    EXPECT_EQ(ui.messages().back().caption, "Problem");
    // The dialog stays open for another try, so the test has to close it with button 2 before the
    // next case.
    EXPECT_FALSE(d.ended());
    EXPECT_TRUE(sameBasket(before));
    d.press(2);
    EXPECT_TRUE(sameBasket(before));
  }
  // The whole total may go: nothing is left to pay, and no total goes below zero.
  ScriptedDialog& d = openDiscount(false);
  d.type(f::kAmount, "11050");
  d.press(1);
  EXPECT_EQ(money(t.basket.grandTotal), "0.00");
  // Puts the undiscounted sale back, so that the second limit is tested from the same start.
  t.basket = before;
  ScriptedDialog& e = openDiscount(true);
  e.type(f::kAmount, "10000");
  e.press(1);
  EXPECT_EQ(money(t.basket.totalNonTaxable), "0.00");
  EXPECT_EQ(money(t.basket.totalTaxable), "0.00");
  EXPECT_EQ(money(t.basket.grandTotal), "0.00");
}

TEST_F(AdjustTest, RemovingALineKeepsTheDiscountButNoTotalGoesBelowZero) {
  ringUp(MakeItem(1, "Boots", 50.00f));
  ringUp(MakeItem(2, "Laces", 2.00f));
  ScriptedDialog& d = openDiscount(false);
  d.type(f::kAmount, "1000");
  d.press(1);
  ASSERT_EQ(money(t.basket.grandTotal), "42.00");
  // 42.00 less the 2.00 line is 40.00; the discount of 10.00 is neither reduced nor shared out
  // again.
  RemoveSelectedLine(sale);  // the laces: the discount stays
  EXPECT_EQ(t.basket.lineCount(), 1);
  EXPECT_EQ(money(t.basket.grandTotal), "40.00");
  EXPECT_EQ(money(t.basket.totalDiscount), "10.00");

  ringUp(MakeItem(3, "Polish", 4.00f));
  view.selected = 0;  // the boots: 44.00 - 10.00 - 50.00 would be below zero
  // Copied after the selection changes, so the comparison covers only what the refused removal
  // might do.
  const TransactionRecord before = t.basket;
  RemoveSelectedLine(sale);
  ASSERT_FALSE(ui.messages().empty());
  EXPECT_EQ(ui.messages().back().text, "Discount exceeds transaction");
  EXPECT_TRUE(sameBasket(before));
  // The last line may always go: the sale is then empty.
  view.selected = 1;
  RemoveSelectedLine(sale);  // the polish
  EXPECT_EQ(money(t.basket.grandTotal), "40.00");
  // Here 40.00 - 50.00 would be below zero too, but the only line left is let go and the discount
  // is cleared with it.
  RemoveSelectedLine(sale);
  EXPECT_EQ(t.basket.lineCount(), 0);
  EXPECT_EQ(money(t.basket.totalDiscount), "0.00");
}

}  // namespace
}  // namespace orvo
