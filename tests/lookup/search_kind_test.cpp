// The number-or-text rule of the customer and item searches.
#include "lookup/search_kind.h"

#include <gtest/gtest.h>

namespace orvo {
namespace {

// Runs SearchKindOf over a table of keys and checks both the kind and the number it returns. A key
// is a number search when its leading integer lies from 1 to 10^17 inclusive, so "12abc" gives 12;
// text keys come back with number 0.
TEST(SearchKind, LeadingNumberFromOneToTenToTheSeventeenthIsANumberSearch) {
  const struct {
    const char* key;
    SearchKind kind;
    std::int64_t number;
  } cases[] = {
      {"0", SearchKind::kText, 0},
      {"-5", SearchKind::kText, 0},
      {"100000000000000001", SearchKind::kText, 0},
      {"99999999999999999999999", SearchKind::kText, 0},  // saturates, still above
      {"100000000000000000", SearchKind::kNumber, 100000000000000000},
      {"12abc", SearchKind::kNumber, 12},
      {"  +7", SearchKind::kNumber, 7},
      {"1", SearchKind::kNumber, 1},
      {"abc12", SearchKind::kText, 0},
      {"", SearchKind::kText, 0},
  };
  for (const auto& c : cases) {
    const SearchKey k = SearchKindOf(c.key);
    EXPECT_EQ(k.kind, c.kind) << c.key;
    EXPECT_EQ(k.number, c.number) << c.key;
  }
}

}  // namespace
}  // namespace orvo
