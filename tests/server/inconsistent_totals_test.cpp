// Totals that disagree with the lines: the pricing rules' roundings, discounts and an untaxed
// customer's sale pass; anything more is stored as sent, marked and logged, never refused.
#include <algorithm>

#include "service/commit_checks.h"
#include "shop/transaction_store.h"
#include "shop_fixture.h"

namespace orvo::testing {
namespace {

// One taxable line: price, tax 1, line total; the totals as the till keeps them.
void AddTaxedLine(TransactionRecord& t, std::int64_t item, float price, float tax1) {
  // The new line goes in at the old count and its amounts are added to totals already in the
  // record, so a caller sets its base totals first. The subtotal grows by the price alone, the
  // grand total by price and tax: 1.99 with tax 0.35 takes 2.50 to a subtotal of 4.49 and a grand
  // total of 4.84.
  const int i = t.count;
  t.itemNumbers[i] = item;
  WriteText(t.descriptions[i], "Line");
  t.taxable[i] = price;
  t.tax1[i] = tax1;
  t.lineTotal[i] = price + tax1;
  t.count = i + 1;
  t.totalTaxable += price;
  t.subtotal += price;
  t.totalTax1 += tax1;
  t.grandTotal += price + tax1;
}

TEST(TotalsCheck, WhatThePricingRulesGiveIsSoundAndAnythingElseIsNamed) {
  struct Case {
    const char* what;
    void (*change)(TransactionRecord&);
    // The one figure CheckTotals must name.
    const char* figure;  // nullptr: sound
  };
  const Case cases[] = {
      {"a plain sale", [](TransactionRecord&) {}, nullptr},
      {"lines of 2.50, grand total 0.01",
       [](TransactionRecord& t) {
         t.grandTotal = 0.01f;
         t.paidCash = 0.01f;
       },
       "grand total"},
      {"a grand total above its lines", [](TransactionRecord& t) { t.grandTotal = 3.00f; },
       "grand total"},
      {"a cent of float error", [](TransactionRecord& t) { t.grandTotal = 2.509f; }, nullptr},
      {"a discount on the total of 0.50",
       [](TransactionRecord& t) {
         t.totalDiscount = 0.5f;
         t.grandTotal = 2.0f;
       },
       nullptr},
      {"a discount larger than the sale",
       [](TransactionRecord& t) {
         // Taking 9.00 off lines of 2.50 would leave less than nothing, so the discount is named
         // rather than the grand total of 0.
         t.totalDiscount = 9.0f;
         t.grandTotal = 0.0f;
       },
       "total discount"},
      {"a discount that does not reach the grand total",
       [](TransactionRecord& t) { t.totalDiscount = 0.5f; }, "grand total"},
      {"a subtotal of nothing", [](TransactionRecord& t) { t.subtotal = 0; }, "subtotal"},
      {"tax 1 without taxed lines", [](TransactionRecord& t) { t.totalTax1 = 1.0f; },
       "total tax 1"},
      {"a taxed line of 1.99 at 17.50 %",
       [](TransactionRecord& t) { AddTaxedLine(t, 5, 1.99f, 0.35f); }, nullptr},
      {"before tax: taxable 100.00, tax 17.50, discount 10.00",
       [](TransactionRecord& t) {
         // The lines keep their full tax and give 120.00, while the totals are taxed after the
         // discount: 17.50 % of 90.00 is 15.75, and 92.50 + 15.75 = 108.25. That is 11.75 below
         // the lines, the discount and its own tax of 1.75, and must still pass.
         AddTaxedLine(t, 5, 100.0f, 17.5f);
         t.totalDiscount = 10.0f;
         t.totalTaxable = 90.0f;
         t.subtotal = 2.5f + 90.0f;
         t.totalTax1 = 15.75f;
         t.grandTotal = t.subtotal + 15.75f;
       },
       nullptr},
      {"a taxed line whose tax the totals lost",
       [](TransactionRecord& t) {
         // The lines give 2.50 + 11.75 = 14.25, but the grand total is left at 12.50 with no
         // discount to explain the gap.
         AddTaxedLine(t, 5, 10.0f, 1.75f);
         t.totalTax1 = 0;
         t.grandTotal -= 1.75f;
       },
       "grand total"},
  };
  for (const Case& c : cases) {
    // Each line rounded to 0.83 would add up to 2.49, a cent short of the 2.50 set below.
    auto t = Sale({4, 4, 7}, "TILL1", 1, 2.5f / 3);
    // Three lines of 0.83 (and a third of a cent): the totals as the till rounds them.
    t->totalNonTaxable = 2.5f;
    t->subtotal = 2.5f;
    t->grandTotal = 2.5f;
    // Runs after the base totals are set, since those assignments would wipe out what a case adds
    // or spoils.
    c.change(*t);
    const auto mismatch = CheckTotals(*t);
    if (!c.figure) {
      EXPECT_FALSE(mismatch) << c.what << ": " << mismatch->figure;
    } else {
      // Stops here when nothing was found, as the next check reads the mismatch.
      ASSERT_TRUE(mismatch) << c.what;
      EXPECT_STREQ(mismatch->figure, c.figure) << c.what;
    }
  }
}

class InconsistentTotals : public ShopFixture {};

TEST_F(InconsistentTotals, AreStoredMarkedAndLoggedWithTheTillAndBothFigures) {
  auto sale = Sale({4, 7}, "TILL1", 1, 1.25f);
  sale->grandTotal = 0.01f;
  sale->paidCash = 0.01f;
  // A stored sale is answered with its number plus 21, so 22 shows that the wrong total was no
  // refusal.
  ASSERT_EQ(shop_->commitSale(*sale), 1 + 21);
  ASSERT_EQ(shop_->commitSale(*Sale({4}, "TILL1", 2)), 2 + 21);
  auto c = Connection::open(db_, SqliteDb::Mode::kReadWrite);
  ASSERT_TRUE(c.ok());
  auto rows = RecentTransactions(*c, 0, false);
  ASSERT_TRUE(rows.ok());
  ASSERT_EQ(rows->size(), 2u);
  // Newest first: row 0 is the sound second sale, row 1 the marked one.
  EXPECT_FALSE((*rows)[0].inconsistent);
  EXPECT_TRUE((*rows)[1].inconsistent);
  // The float literal matters: 0.01f widened to double is not the double 0.01, and this comparison
  // allows only a few units in the last place.
  EXPECT_DOUBLE_EQ((*rows)[1].grandTotal, 0.01f);  // as sent
  // The search is for a whole log line, so any change in its wording or figures fails here.
  const auto lines = logLines();
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "sale 1 of computer TILL1 is marked inconsistent: its grand total is 0.01 "
                      "but its lines give 2.50"),
            lines.end());
  // Its retry is the same sale, answered as such.
  EXPECT_EQ(shop_->commitSale(*sale), 1 + 21);
}

}  // namespace
}  // namespace orvo::testing
