// The cents entry rule every amount dialog reads typed amounts by, and whole cents.
#include "basket/cents_entry.h"

#include <gtest/gtest.h>

#include <optional>

namespace orvo {
namespace {

TEST(CentsEntry, LastTwoDigitsAreCents) {
  struct Case {
    const char* text;
    double value;
  } cases[] = {{"", 0},         {"5", 0.05},   {"50", 0.50}, {"1234", 12.34},
               {"2000", 20.00}, {"007", 0.07}, {"abc", 0},   {"-500", -5.00}};
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(CentsEntryValue(c.text), c.value) << c.text;
  EXPECT_EQ(Cents(12.34f), 1234);
  EXPECT_EQ(Cents(0.07), 7);
  EXPECT_EQ(Cents(0), 0);
  EXPECT_EQ(Cents(-3), 0);
  EXPECT_EQ(Cents(1e300), 9000000000000000);  // no overflow on absurd input
}

TEST(CentsEntry, TypedAmountsAreDigitsOrNothing) {
  struct Case {
    const char* text;
    std::optional<double> cents;   // TypedCents
    std::optional<double> amount;  // TypedAmount
  } cases[] = {
      {"500", 5.00, 500},
      {"5", 0.05, 5},
      {"-500", -5.00, -500},
      {"999999999999", 9999999999.99, std::nullopt},  // twelve digits are the most
      {"1234567890123", std::nullopt, std::nullopt},  // thirteen are not
      {"3.00", std::nullopt, 3.00},
      {"3.5", std::nullopt, 3.5},
      {"3.", std::nullopt, 3},
      {"3.005", std::nullopt, std::nullopt},
      {"12a", std::nullopt, std::nullopt},
      {"abc", std::nullopt, std::nullopt},
      {" 5", std::nullopt, std::nullopt},
      {"-", std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt},
      {".50", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TypedCents(c.text), c.cents) << c.text;
    EXPECT_EQ(TypedAmount(c.text), c.amount) << c.text;
  }
}

}  // namespace
}  // namespace orvo
