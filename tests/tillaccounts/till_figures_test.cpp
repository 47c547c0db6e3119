// The derived figures: what each counter moves, refunds lowering the cash, petty cash taken
// off every total, and the figure texts.
#include "tillaccounts/till_figures.h"

#include <gtest/gtest.h>

namespace orvo {
namespace {

using C = TillCounters;

TEST(TillFigures, CashRefundOfTwelveFiftyLowersTotalCashAndTillTotal) {
  TillCounters c;
  c[C::kCashSales] = 80;
  c[C::kChequeSales] = 20;
  c[C::kEftSales] = 30;
  const TillFigures before = FiguresOf(c, 100);
  CountRefund(c, RefundForm::kCash, 12.50);
  const TillFigures after = FiguresOf(c, 100);
  EXPECT_EQ(FigureText(after.cashRefunds), "-12.50");
  EXPECT_DOUBLE_EQ(after.totalCash, before.totalCash - 12.50);
  EXPECT_DOUBLE_EQ(after.tillTotal, before.tillTotal - 12.50);
  EXPECT_DOUBLE_EQ(after.cash, before.cash);
}

TEST(TillFigures, EachRefundFormMovesOnlyItsCounter) {
  const struct {
    RefundForm form;
    int counter;  // -1: none
  } cases[] = {{RefundForm::kCash, C::kCashRefunds},
               {RefundForm::kCheque, C::kChequeRefunds},
               {RefundForm::kEft, C::kEftRefunds},
               {RefundForm::kCredit, -1}};
  for (const auto& k : cases) {
    TillCounters c;
    CountRefund(c, k.form, 7.25);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(c[i], i == k.counter ? -7.25 : 0.0) << i;
  }
}

TEST(TillFigures, EveryCounterLandsInItsFigures) {
  TillCounters c;
  for (int i = 0; i < 10; ++i) c[i] = 1 << i;  // 1, 2, 4, ... 512: each one visible
  const TillFigures f = FiguresOf(c, 100);
  EXPECT_EQ(f.initialTill, 100);
  EXPECT_EQ(f.cash, 1 + 64);  // cash sales + account cash
  EXPECT_EQ(f.cashRefunds, 8);
  EXPECT_EQ(f.pettyCash, 512);
  EXPECT_EQ(f.totalCash, 100 + 1 + 64 + 8 - 512);
  EXPECT_EQ(f.cheque, 2 + 128);  // CH sales + account CH
  EXPECT_EQ(f.chequeRefunds, 16);
  EXPECT_EQ(f.eft, 4 + 256);  // EFT sales + account EFT
  EXPECT_EQ(f.eftRefunds, 32);
  EXPECT_EQ(f.tillTotal, f.totalCash + 130 + 16 + 260 + 32);
  EXPECT_EQ(PettyCashShown(f, PettyCashSign::kPositive), 512);
  EXPECT_EQ(PettyCashShown(f, PettyCashSign::kNegated), -512);
}

TEST(TillFigures, TextsHaveTwoDecimalsAndNoNegativeZero) {
  const std::pair<double, const char*> cases[] = {{0, "0.00"},
                                                  {-0.0, "0.00"},
                                                  {-0.001, "0.00"},
                                                  {4.205, "4.21"},
                                                  {-12.5, "-12.50"},
                                                  {1234567.891, "1234567.89"},
                                                  {1e300 * 1e300, "0.00"}};
  for (const auto& [value, text] : cases) EXPECT_EQ(FigureText(value), text) << value;
  // A new day: every figure but the initial till shows 0.00, petty cash negated too.
  const TillFigures f = FiguresOf(TillCounters{}, 100);
  EXPECT_EQ(FigureText(PettyCashShown(f, PettyCashSign::kNegated)), "0.00");
}

}  // namespace
}  // namespace orvo
