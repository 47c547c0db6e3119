// How the customer forms show a Customer record's members: the terms text and the two
// renderings of a time stamp. Texts are Windows-1252 record text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace orvo {

class DateFormatter;
struct ParametersRecord;

// Period text and discount text of terms 1-8 ("No credit, Nett"); empty for other numbers.
std::string CardTermsText(const ParametersRecord& p, std::int32_t terms);

// The card's stamp: "HH:MM " and the date in "ddd d MMM yy", or the stored date part when it
// is no date from 1980 on. Empty and "NEW" show nothing.
std::string CardStampText(std::string_view stamp, const DateFormatter& dates);
// The browse form's last used: "NEW" and empty as stored; otherwise "HH:MM " and the date, or
// "HH:MM  " and the stored date part.
std::string BrowseStampText(std::string_view stamp, const DateFormatter& dates);

}  // namespace orvo
