// Pricing a line: price choice, tax codes, tax rounding, the tax-1 threshold, alternate-free
// items and the value limit, with the totals each one leaves.
#include <gtest/gtest.h>

#include "basket/basket.h"
#include "basket/money.h"
#include "basket_fixture.h"

namespace orvo {
namespace {

using test::BasketTest;
using test::MakeItem;

// Rings up items through PriceAndAddLine and compares the amounts left in the basket record with
// hand-worked figures. The fixture's add puts the item into t.item and then prices it, so taxes
// and options have to be set before the call. Tests that loop over cases blank the basket for each
// one, so nothing carries over; the others let lines build up, because their rule depends on what
// was rung up earlier. Refusals are checked against a copy of the basket taken beforehand.
class PricingTest : public BasketTest {
 protected:
  Status add(const ItemRecord& item) {
    t.item = item;
    return PriceAndAddLine(sale);
  }
};

TEST_F(PricingTest, Tax1RoundingOnALine) {
  // Rates are in hundredths of a percent, so 1750 is 17.50 %.
  setTaxes(1750, 0);
  struct Case {
    float price;
    bool roundDown;
    float tax1;
  };
  // Tax on 1.99 is 0.34825, written as 0.348; the last digit 8 lifts it to 0.35, or leaves 0.34
  // when the item rounds down. Tax on 0.01 is 0.00175, which becomes 0.002 and then 0.00.
  const Case cases[] = {
      {10.00f, false, 1.75f},
      {1.99f, false, 0.35f},
      {1.99f, true, 0.34f},
      {0.01f, false, 0.00f},
  };
  for (const Case& c : cases) {
    t.basket = TransactionRecord{};
    ItemRecord item = MakeItem(1, "Line", c.price, kTax1And2);
    item.roundDown = c.roundDown;
    ASSERT_TRUE(add(item).ok());
    // The unary plus makes a copy of the value, so the macro's reference parameters do not bind to
    // the record's field itself.
    EXPECT_EQ(+t.basket.tax1[0], c.tax1) << c.price;
    EXPECT_EQ(+t.basket.totalTax1, c.tax1);
    // The line total is the plain float sum, while the grand total goes through Round2.
    EXPECT_EQ(+t.basket.lineTotal[0], static_cast<float>(double(c.price) + c.tax1));
    EXPECT_EQ(+t.basket.grandTotal, Round2(double(c.price) + c.tax1));
  }
}

TEST_F(PricingTest, TaxCodesChooseTheTaxes) {
  setTaxes(1750, 500);
  struct Case {
    std::int32_t code;
    bool tax2OnTax1;
    float tax1, tax2;
  };
  const Case cases[] = {
      {kNonTaxable, false, 0, 0},   {kTax1And2, false, 1.75f, 0.50f}, {kTax1Only, false, 1.75f, 0},
      {kTax2Only, false, 0, 0.50f}, {kTax1And2, true, 1.75f, 0.59f},  // 5 % of 11.75 = 0.5875
      {7, false, 1.75f, 0.50f},  // an unknown code is taxable with both
  };
  for (const Case& c : cases) {
    t.basket = TransactionRecord{};
    // Set for each case, because the option lives outside the basket and would otherwise carry
    // over from the case before.
    t.live.setOption(kOptTax2OnTax1, c.tax2OnTax1);
    ASSERT_TRUE(add(MakeItem(1, "Ten", 10.00f, c.code)).ok());
    const TransactionRecord& b = t.basket;
    SCOPED_TRACE(c.code);
    EXPECT_EQ(+b.tax1[0], c.tax1);
    EXPECT_EQ(+b.tax2[0], c.tax2);
    EXPECT_EQ(+b.totalTax1, c.tax1);
    EXPECT_EQ(+b.totalTax2, c.tax2);
    // One tax is enough to make the whole price taxable: with kTax2Only the 10.00 still lands in
    // taxable, not in nonTaxable.
    const bool taxable = c.code != kNonTaxable;
    EXPECT_EQ(+b.taxable[0], taxable ? 10.00f : 0.0f);
    EXPECT_EQ(+b.nonTaxable[0], taxable ? 0.0f : 10.00f);
    EXPECT_EQ(+b.totalTaxable, taxable ? 10.00f : 0.0f);
    EXPECT_EQ(+b.totalNonTaxable, taxable ? 0.0f : 10.00f);
    EXPECT_EQ(+b.subtotal, 10.00f);
    EXPECT_EQ(+b.grandTotal, Round2(10.0 + c.tax1 + c.tax2));
    EXPECT_EQ(+b.totalCost, 5.00f);
    EXPECT_EQ(+b.discount[0], 0.0f);
  }
}

TEST_F(PricingTest, Tax1ThresholdTaxesOnlyWhatLiesAbove) {
  setTaxes(1750, 0);
  t.live.setOptionLong(kOptTax1Threshold, 2);
  t.live.amountFloats[0] = 100.00f;
  // The running taxable total decides: 60.00 stays under 100.00, 120.00 exceeds it by 20.00 (tax
  // 3.50), and the third line lies wholly above it (17.5 % of 60.00 is 10.50).
  const float expected[] = {0.00f, 3.50f, 10.50f};  // on 0, 20.00 and 60.00
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(add(MakeItem(5, "Sixty", 60.00f, kTax1And2)).ok());
    EXPECT_EQ(+t.basket.tax1[i], expected[i]) << i;
  }
  EXPECT_EQ(+t.basket.totalTax1, 14.00f);
  EXPECT_EQ(+t.basket.totalTaxable, 180.00f);
  EXPECT_EQ(+t.basket.grandTotal, 194.00f);
}

TEST_F(PricingTest, ThresholdNeedsTax1Charged) {
  setTaxes(0, 500);  // tax 1 off: the threshold must not add an uncounted tax to the total
  t.live.setOptionLong(kOptTax1Threshold, 2);
  t.live.amountFloats[0] = 10.00f;
  ASSERT_TRUE(add(MakeItem(5, "Sixty", 60.00f, kTax1And2)).ok());
  EXPECT_EQ(+t.basket.tax1[0], 0.0f);
  EXPECT_EQ(+t.basket.grandTotal, 63.00f);
}

TEST_F(PricingTest, AlternateFreeEverySecondUnit) {
  ItemRecord item = MakeItem(9, "Two for one", 4.20f);
  item.setAlternateFree(1);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(add(item).ok());
  EXPECT_EQ(+t.basket.lineTotal[0], 4.20f);
  // The free unit still takes a slot of its own, with zero amounts, and the third unit is charged
  // again.
  EXPECT_EQ(+t.basket.lineTotal[1], 0.0f);
  EXPECT_EQ(+t.basket.nonTaxable[1], 0.0f);
  EXPECT_EQ(+t.basket.lineTotal[2], 4.20f);
  EXPECT_EQ(+t.basket.grandTotal, 8.40f);
}

TEST_F(PricingTest, ValueLimitOnFloatValues) {
  struct Case {
    float price;
    bool accepted;
  };
  // On top of 99999.00, 0.50 fits, but 0.99 is refused although 99999.99 is still below the figure
  // in the message.
  const Case cases[] = {{0.50f, true}, {0.99f, false}, {1.00f, false}};
  for (const Case& c : cases) {
    t.basket = TransactionRecord{};
    ASSERT_TRUE(add(MakeItem(1, "Big", 99999.00f)).ok());
    const TransactionRecord before = t.basket;
    const Status s = add(MakeItem(2, "Small", c.price));
    EXPECT_EQ(s.ok(), c.accepted) << c.price;
    if (!c.accepted) {
      EXPECT_EQ(s.message(), "Transaction limit 100000.00");
      EXPECT_TRUE(sameBasket(before));
    }
  }
}

TEST_F(PricingTest, TradePricesAndTheToggle) {
  ItemRecord item = MakeItem(3, "Paint", 12.00f);
  item.tradePrice = 9.00f;
  ASSERT_TRUE(add(item).ok());
  ToggleTradePrices(sale);
  EXPECT_EQ(t.live.option(kOptTradePrices), 2);
  ASSERT_TRUE(add(item).ok());
  EXPECT_EQ(+t.basket.lineTotal[0], 12.00f);  // kept its retail price
  EXPECT_EQ(+t.basket.lineTotal[1], 9.00f);

  const TransactionRecord before = t.basket;
  // A trade price of 0 counts as none, so the item is refused while trade prices are on instead of
  // being sold for nothing.
  item.tradePrice = 0;
  EXPECT_EQ(add(item).message(), "No trade price");
  EXPECT_TRUE(sameBasket(before));

  ToggleTradePrices(sale);
  EXPECT_EQ(t.live.option(kOptTradePrices), 0);
}

TEST_F(PricingTest, ListTextWithAndWithoutTheItemNumber) {
  ASSERT_TRUE(add(MakeItem(1234, "Blue mug", 3.5f, kNonTaxable, 7)).ok());
  EXPECT_EQ(view.lines.back(), "Blue mug (7)  3.50");
  // The view holds the text made when the line was added, so the text is built again here to see
  // the option's effect.
  t.live.setOptionLong(kOptLinesItemNumber, 1);
  EXPECT_EQ(BasketListText(t.live, t.basket, 0, 7), "1234  Blue mug (7)  3.50");
  EXPECT_EQ(view.selected, 0);
}

}  // namespace
}  // namespace orvo
