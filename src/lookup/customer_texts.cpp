// Terms texts and stamp renderings.
#include "lookup/customer_texts.h"

#include "serverlink/parameters_record.h"
#include "tillaccounts/time_stamps.h"

namespace orvo {
namespace {

// Each text ends in a comma and a space because CardTermsText appends the discount directly. Code
// 1 and unknown codes share the default.
const char* PeriodText(std::int64_t code) {
  switch (code) {
    case 2:
      return "10 days, ";
    case 3:
      return "20 days, ";
    case 4:
      return "30 days, ";
    case 5:
      return "60 days, ";
    case 6:
      return "90 days, ";
    case 7:
      return "120 days, ";
    case 8:
      return "180 days, ";
    default:
      return "No credit, ";
  }
}

const char* DiscountText(std::int32_t code) {
  switch (code) {
    case 1:
      return "Nett";
    case 2:
      return "2% disc";
    case 3:
      return "5% disc";
    case 4:
      return "10% disc";
    case 5:
      return "20% disc";
    case 6:
      return "30% disc";
    case 7:
      return "40% disc";
    case 8:
      return "50% disc";
    default:
      return "";
  }
}

// Characters 0, 1, 3 and 4 of a stamp as "HH:MM".
std::string HourMinute(std::string_view stamp) {
  std::string s;
  // Position 2, the separator, is skipped and a colon written instead; missing characters become
  // blanks, so "9" gives "9 :  ".
  for (std::size_t i : {0u, 1u}) s.push_back(i < stamp.size() ? stamp[i] : ' ');
  s.push_back(':');
  for (std::size_t i : {3u, 4u}) s.push_back(i < stamp.size() ? stamp[i] : ' ');
  return s;
}

std::string_view DatePart(std::string_view stamp) {
  // The length test is needed because substr throws when the start lies beyond the end.
  return stamp.size() > 5 ? stamp.substr(5) : std::string_view();
}

}  // namespace

std::string CardTermsText(const ParametersRecord& p, std::int32_t terms) {
  // Must come before the lookups, since `terms` indexes the array directly.
  if (terms < 1 || terms > 8) return {};
  const std::int64_t period = p.option(kOptTermsCreditBase + terms);
  const std::int32_t discount = p.printerAndTerms[terms];
  // Period code 4 with discount code 2 gives "30 days, 2% disc".
  return std::string(PeriodText(period)) + DiscountText(discount);
}

std::string CardStampText(std::string_view stamp, const DateFormatter& dates) {
  if (stamp.empty() || stamp == "NEW") return {};
  // ShortDate works in place: it gets the whole stamp and leaves the formatted date in the same
  // string when it succeeds.
  std::string date(stamp);
  if (!ShortDate(dates, date)) date = std::string(DatePart(stamp));
  return HourMinute(stamp) + " " + date;
}

std::string BrowseStampText(std::string_view stamp, const DateFormatter& dates) {
  if (stamp.empty() || stamp == "NEW") return std::string(stamp);
  std::string date(stamp);
  if (ShortDate(dates, date)) return HourMinute(stamp) + " " + date;
  // Built from the untouched stamp, not from `date`, so nothing depends on what a failed ShortDate
  // left there.
  return HourMinute(stamp) + "  " + std::string(DatePart(stamp));
}

}  // namespace orvo
