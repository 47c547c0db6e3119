// Two-decimal rounding and the tax rounding, on the cases that show their rules.
#include "basket/money.h"

#include <gtest/gtest.h>

#include <clocale>

#include "doubles/comma_locale.h"

namespace orvo {
namespace {

TEST(Money, Round2GoesThroughTwoDecimalText) {
  EXPECT_EQ(Round2(1.005), 1.00f);  // 1.005 is stored just below, as "%.2f" sees it
  EXPECT_EQ(Round2(2.675), 2.67f);
  EXPECT_EQ(Round2(0.125), 0.12f);  // exact half: even
  EXPECT_EQ(Round2(59.999), 60.00f);
  EXPECT_EQ(Round2(-3.456), -3.46f);
  EXPECT_EQ(FormatMoney(99999.99f), "99999.99");
}

TEST(Money, TaxRoundingByTheThirdDecimal) {
  struct Case {
    float t;
    float plain, roundDown;
  };
  const Case cases[] = {
      {1.75f, 1.75f, 1.75f},    {0.34825f, 0.35f, 0.34f},  // "0.348": 8 > 4, so 0.349, then 0.35
      {0.00175f, 0.00f, 0.00f},                            // "0.002"
      {1.2345f, 1.24f, 1.23f},                             // "1.235"
      {1.234f, 1.23f, 1.23f},   {0.005f, 0.01f, 0.00f},   {2.0f, 2.0f, 2.0f},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RoundTax(c.t, false), c.plain) << c.t;
    EXPECT_EQ(RoundTax(c.t, true), c.roundDown) << c.t;
  }
}

TEST(Money, TheProcessLocaleDoesNotChangeTheText) {
  const CommaLocale comma;
  ASSERT_EQ(comma.failure(), "");
  EXPECT_EQ(FormatMoney(12.5), "12.50");
  EXPECT_EQ(Round2(12.345678), 12.35f);
  EXPECT_EQ(CFormat("%.2f|%5.1f|%g", 28.68, 2.5, 0.25), "28.68|  2.5|0.25");
}

}  // namespace
}  // namespace orvo
