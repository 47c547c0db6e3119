// Removing lines: the order of the other lines, the totals, the zero slots, and a long random
// run of adds and removes whose totals must stay the sums of the lines.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "basket/basket.h"
#include "basket/money.h"
#include "basket_fixture.h"

namespace orvo {
namespace {

using test::BasketTest;
using test::MakeItem;

// Removes lines from baskets and checks that the remaining lines close up, the freed slot is
// zeroed and the totals follow. SlotIsZero and ExpectTotalsAreSums state the two rules that must
// hold after each change, and the random run applies both after every step. Lines go in through
// PriceAndAddLine and come out through RemoveLine or EmptyBasket, and the recorded view has to
// stay in step with the basket.
bool SlotIsZero(const TransactionRecord& b, int i) {
  TransactionRecord zero{};
  return b.itemNumbers[i] == 0 &&
         std::memcmp(b.descriptions[i], zero.descriptions[i],
                     TransactionRecord::kDescriptionSize) == 0 &&
         b.nonTaxable[i] == 0 && b.taxable[i] == 0 && b.tax1[i] == 0 && b.tax2[i] == 0 &&
         b.cost[i] == 0 && b.discount[i] == 0 && b.lineTotal[i] == 0;
}

// Every total against the sum of its lines.
void ExpectTotalsAreSums(const TransactionRecord& b, double tolerance,
                         double costTolerance = 0.005) {
  // Summed in double, so that adding many lines brings in almost no error of its own next to the
  // tolerance.
  double nonTaxable = 0, taxable = 0, tax1 = 0, tax2 = 0, cost = 0, total = 0;
  for (int i = 0; i < b.lineCount(); ++i) {
    nonTaxable += b.nonTaxable[i];
    taxable += b.taxable[i];
    tax1 += b.tax1[i];
    tax2 += b.tax2[i];
    cost += b.cost[i];
    total += b.lineTotal[i];
  }
  EXPECT_NEAR(+b.totalNonTaxable, nonTaxable, tolerance);
  EXPECT_NEAR(+b.totalTaxable, taxable, tolerance);
  EXPECT_NEAR(+b.subtotal, nonTaxable + taxable, tolerance);
  EXPECT_NEAR(+b.totalTax1, tax1, tolerance);
  EXPECT_NEAR(+b.totalTax2, tax2, tolerance);
  EXPECT_NEAR(+b.totalCost, cost, costTolerance);
  // Holds only without a discount on the whole sale, which lowers the grand total but no line.
  EXPECT_NEAR(+b.grandTotal, total, tolerance);
}

class RemovalTest : public BasketTest {
 protected:
  // Returns void because ASSERT_TRUE needs that; a failure leaves add only, and the calling test
  // carries on.
  void add(const ItemRecord& item) {
    t.item = item;
    ASSERT_TRUE(PriceAndAddLine(sale).ok());
  }
};

TEST_F(RemovalTest, MiddleOfThreeKeepsTheOthersInOrder) {
  setTaxes(1750, 0);
  add(MakeItem(1, "One", 1.99f, kTax1And2));
  add(MakeItem(2, "Two", 10.00f, kNonTaxable));
  add(MakeItem(3, "Three", 0.01f, kTax1And2));
  // Line three moves from slot 2 to slot 1. What stays is 1.99 + 0.01 taxable and 0.35 + 0.00 tax,
  // so 2.35 in all.
  RemoveLine(sale, 1);
  const TransactionRecord& b = t.basket;
  ASSERT_EQ(+b.count, 2);
  EXPECT_EQ(+b.itemNumbers[0], 1);
  EXPECT_EQ(+b.itemNumbers[1], 3);
  EXPECT_STREQ(b.descriptions[1], "Three");
  EXPECT_EQ(+b.lineTotal[1], 0.01f);
  EXPECT_TRUE(SlotIsZero(b, 2));
  EXPECT_EQ(+b.totalNonTaxable, 0.0f);
  EXPECT_EQ(+b.totalTaxable, 2.00f);
  EXPECT_EQ(+b.subtotal, 2.00f);
  EXPECT_EQ(+b.totalTax1, 0.35f);
  EXPECT_EQ(+b.grandTotal, 2.35f);
  ExpectTotalsAreSums(b, 0.005);
  EXPECT_EQ(view.lines.size(), 2u);
  // The selection keeps its index, which now holds the line that moved up; after removing the last
  // line it steps back by one instead.
  EXPECT_EQ(view.selected, 1);
}

TEST_F(RemovalTest, LastLineAndTheEmptyRecord) {
  add(MakeItem(1, "One", 1.00f));
  add(MakeItem(2, "Two", 2.00f));
  RemoveLine(sale, 1);
  EXPECT_EQ(+t.basket.count, 1);
  EXPECT_TRUE(SlotIsZero(t.basket, 1));
  EXPECT_EQ(view.selected, 0);
  EXPECT_EQ(+t.basket.grandTotal, 1.00f);

  t.basket.customerNumber = 77;  // a customer and a note go with the last line
  WriteText(t.basket.note, "deliver");
  RemoveLine(sale, 0);
  const TransactionRecord zero{};
  // Comparing the whole record byte by byte also catches leftovers in fields this test does not
  // name.
  EXPECT_EQ(std::memcmp(&zero, &t.basket, sizeof zero), 0);
  EXPECT_TRUE(view.lines.empty());
}

TEST_F(RemovalTest, EmptyBasketClearsEverything) {
  t.live.setOptionLong(kOptPoleInUse, 2);
  add(MakeItem(1, "One", 1.00f));
  t.basket.customerNumber = 5;
  // Taken after the add, so that only the calls made by EmptyBasket are counted.
  const int passive = display.passive;
  EmptyBasket(sale);
  const TransactionRecord zero{};
  EXPECT_EQ(std::memcmp(&zero, &t.basket, sizeof zero), 0);
  EXPECT_TRUE(view.lines.empty());
  EXPECT_EQ(display.passive, passive + 2);  // refresh, then once more
  EXPECT_EQ(ui.sounds().back(), kWaveRemoved);
}

TEST_F(RemovalTest, RandomAddsAndRemovesKeepTotalsEqualToTheLines) {
  setTaxes(1750, 500);
  t.live.setOption(kOptTax2OnTax1, 1);
  // The fixed seed repeats the same sequence of draws, so a failing step can be reached again.
  std::mt19937 rng(20261218);
  std::uniform_int_distribution<int> cents(0, 5000), code(0, 3), pick(0, 9);
  // The total cost is never rounded: it may drift by half a float step per change.
  double costDrift = 0.005;
  for (int step = 0; step < 3000; ++step) {
    const int count = t.basket.lineCount();
    // Four draws in ten remove a line, so the basket tends to grow; a full one forces a removal
    // and an empty one forces an add.
    if (count > 0 && (pick(rng) < 4 || count == TransactionRecord::kMaxLines)) {
      RemoveLine(sale, std::uniform_int_distribution<int>(0, count - 1)(rng));
    } else {
      ItemRecord item =
          MakeItem(1 + pick(rng), "Random", static_cast<float>(cents(rng)) / 100.0f, code(rng));
      item.costPrice = static_cast<float>(cents(rng)) / 100.0f;
      item.roundDown = pick(rng) < 3;
      t.item = item;
      ASSERT_TRUE(PriceAndAddLine(sale).ok());
    }
    ASSERT_EQ(static_cast<int>(view.lines.size()), t.basket.lineCount());
    const float cost = t.basket.totalCost;
    // The gap to the next float is the step at this size, and storing a sum can be off by half of
    // it. Around 100.00 the step is about 0.0000076, so each change there allows about 0.0000038
    // more.
    costDrift += (std::nextafter(std::fabs(cost), 1e30f) - std::fabs(cost)) / 2;
    ExpectTotalsAreSums(t.basket, 0.01, costDrift);
    for (int i = t.basket.lineCount(); i < TransactionRecord::kMaxLines; ++i)
      ASSERT_TRUE(SlotIsZero(t.basket, i)) << "slot " << i << " at step " << step;
    // The EXPECT checks in the helper do not stop the test, so this ends the run at the first bad
    // step.
    if (HasFailure()) return;
  }
}

}  // namespace
}  // namespace orvo
