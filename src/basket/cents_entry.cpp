// The cents entry rule and whole-cent comparisons, independent of the process locale.
#include "basket/cents_entry.h"

#include <charconv>
#include <cmath>
#include <string>

#include "platform/base/number_text.h"

namespace orvo {
namespace {

// Turns typed text into amounts and rounds or truncates amounts to cents, using from_chars so that
// the decimal point is a dot under any locale. ParseNumber is the shared reader: it takes the
// number at the start of the text and gives 0 when there is none or it is out of range. TypedCents
// and TypedAmount check the shape of the text first and return nothing for a bad one, while
// CentsEntryValue and AmountValue read whatever they are given.
double ParseNumber(std::string_view text) {
  double v = 0;
  const char* first = text.data();
  const char* last = text.data() + text.size();
  // from_chars does not accept a leading plus sign, so it is stepped over.
  if (first != last && *first == '+') ++first;
  const auto r = std::from_chars(first, last, v);
  if (r.ec != std::errc() || !std::isfinite(v)) return 0;
  return v;
}

// True for empty text. TypedAmount relies on this to accept "12" and "12."; TypedCents tests for
// empty text itself.
bool AllDigits(std::string_view s) {
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace

double CentsEntryValue(std::string_view text) {
  // A sign stands before the digits the rule works on.
  const bool negative = !text.empty() && text.front() == '-';
  if (negative) text.remove_prefix(1);
  if (text.empty()) return 0;
  std::string s;
  if (text.size() == 1) {
    s = "0.0";
    s += text;
  } else {
    // Two characters leave nothing before the point: "12" becomes ".12", which still reads as
    // 0.12.
    s.assign(text.substr(0, text.size() - 2));
    s += '.';
    s += text.substr(text.size() - 2);
  }
  const double v = ParseNumber(s);
  return negative ? -v : v;
}

std::optional<double> TypedCents(std::string_view text) {
  std::string_view digits = text;
  if (!digits.empty() && digits.front() == '-') digits.remove_prefix(1);
  if (digits.empty() || digits.size() > kMaxCentsDigits || !AllDigits(digits)) return std::nullopt;
  return CentsEntryValue(text);
}

double AmountValue(std::string_view text) { return ParseNumber(text); }

std::optional<double> TypedAmount(std::string_view text) {
  std::string_view rest = text;
  if (!rest.empty() && rest.front() == '-') rest.remove_prefix(1);
  const std::size_t point = rest.find('.');
  const std::string_view whole = rest.substr(0, point);
  const std::string_view decimals =
      point == std::string_view::npos ? std::string_view{} : rest.substr(point + 1);
  // Two of the twelve digits are kept for the decimals, so the whole part may have ten.
  if (whole.empty() || whole.size() > kMaxCentsDigits - 2 || !AllDigits(whole) ||
      decimals.size() > 2 || !AllDigits(decimals))
    return std::nullopt;
  return ParseNumber(text);
}

double RoundMoney(double x) { return ParseNumber(FormatMoney(x)); }

std::int64_t Cents(double x) {
  // Written as a negation so that a NaN also gives 0 and never reaches the cast.
  if (!(x > 0)) return 0;
  constexpr double kMostCents = 9e15;  // far above any till amount; keeps the cast defined
  // Rounding before truncation removes binary noise: 0.29 * 100 comes out just under 29, and
  // truncating it directly would give 28.
  const double c = std::trunc(RoundMoney(x * 100));
  return static_cast<std::int64_t>(c < kMostCents ? c : kMostCents);
}

}  // namespace orvo
