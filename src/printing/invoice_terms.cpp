// Discount and period texts of the invoice terms line.
#include "printing/invoice_terms.h"

namespace orvo {

namespace {

// Turns a terms number into its printed line by looking up a discount code and a period code and
// appending their texts. The discount texts carry the comma and space, so codes 1 and 4 give
// "Terms: Nett, 30 days".
const char* DiscountText(std::int32_t code) {
  static const char* const kTexts[] = {"Nett, ",     "2% disc, ",  "5% disc, ",  "10% disc, ",
                                       "20% disc, ", "30% disc, ", "40% disc, ", "50% disc, "};
  return code >= 1 && code <= 8 ? kTexts[code - 1] : "";
}

const char* PeriodText(std::int64_t code) {
  static const char* const kTexts[] = {"10 days", "20 days",  "30 days", "60 days",
                                       "90 days", "120 days", "180 days"};
  // Period codes start at 2, not 1: code 2 reads entry 0, "10 days", and code 8 reads entry 6,
  // "180 days".
  return code >= 2 && code <= 8 ? kTexts[code - 2] : "";
}

}  // namespace

std::string InvoiceTermsText(const ParametersRecord& p, std::int32_t terms) {
  std::string text = "Terms: ";
  if (terms < 1 || terms > 8) return text;
  text += DiscountText(p.termsDiscountCode(terms));
  text += PeriodText(p.termsCreditCode(terms));
  return text;
}

}  // namespace orvo
