// The terms texts and the two stamp renderings of the customer forms.
#include "lookup/customer_texts.h"

#include <gtest/gtest.h>

#include "platform/system/date_format.h"
#include "serverlink/parameters_record.h"

namespace orvo {
namespace {

// Checks the customer forms' texts for payment terms and time stamps. A terms number selects a
// period code and a discount code, whose texts are joined by a comma. Each stamp goes through both
// the card and the browse rendering.
TEST(CardTermsText, PeriodTextThenDiscountTextOfTheTermsCodes) {
  ParametersRecord p{};
  for (int t = 1; t <= 8; ++t) {
    p.setOption(kOptTermsCreditBase + t, t);
    p.printerAndTerms[t] = t;
  }
  const char* expected[] = {"No credit, Nett",    "10 days, 2% disc",  "20 days, 5% disc",
                            "30 days, 10% disc",  "60 days, 20% disc", "90 days, 30% disc",
                            "120 days, 40% disc", "180 days, 50% disc"};
  for (int t = 1; t <= 8; ++t) EXPECT_EQ(CardTermsText(p, t), expected[t - 1]) << t;

  // Cut to 32 bits this value would be 2 and read "10 days"; whole, it matches no period and gives
  // "No credit". Discount code 9 has no text, so nothing follows the comma.
  p.setOption(kOptTermsCreditBase + 2, (std::int64_t{1} << 32) | 2);  // the whole value counts
  p.printerAndTerms[2] = 9;
  EXPECT_EQ(CardTermsText(p, 2), "No credit, ");
  EXPECT_EQ(CardTermsText(p, 0), "");
  EXPECT_EQ(CardTermsText(p, 9), "");
}

TEST(StampTexts, CardAndBrowseForm) {
  const EnglishDateFormatter dates;
  // A stamp is five characters of time directly followed by the date. Dates that cannot be
  // formatted stay as written, after one space on the card and two in the browse form.
  const struct {
    const char* stamp;
    const char* card;
    const char* browse;
  } cases[] = {
      {"09:4517/12/2026", "09:45 Thu 17 Dec 26", "09:45 Thu 17 Dec 26"},
      {"NEW", "", "NEW"},
      {"", "", ""},
      {"23:5932/13/2026", "23:59 32/13/2026", "23:59  32/13/2026"},  // no such date
      {"08:0001/01/1979", "08:00 01/01/1979", "08:00  01/01/1979"},  // before 1980
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CardStampText(c.stamp, dates), c.card) << c.stamp;
    EXPECT_EQ(BrowseStampText(c.stamp, dates), c.browse) << c.stamp;
  }
}

}  // namespace
}  // namespace orvo
