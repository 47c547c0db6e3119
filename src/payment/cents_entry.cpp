// The cents entry rule and whole-cent comparisons, independent of the process locale.
#include "payment/cents_entry.h"

#include <charconv>
#include <cmath>
#include <string>

#include "basket/money.h"

namespace orvo {
namespace {

double ParseNumber(std::string_view text) {
  double v = 0;
  const char* first = text.data();
  const char* last = text.data() + text.size();
  if (first != last && *first == '+') ++first;
  const auto r = std::from_chars(first, last, v);
  if (r.ec != std::errc() || !std::isfinite(v)) return 0;
  return v;
}

}  // namespace

double CentsEntryValue(std::string_view text) {
  if (text.empty()) return 0;
  std::string s;
  if (text.size() == 1) {
    s = "0.0";
    s += text;
  } else {
    s.assign(text.substr(0, text.size() - 2));
    s += '.';
    s += text.substr(text.size() - 2);
  }
  return ParseNumber(s);
}

double AmountValue(std::string_view text) { return ParseNumber(text); }

double RoundMoney(double x) { return ParseNumber(FormatMoney(x)); }

std::int64_t Cents(double x) {
  if (!(x > 0)) return 0;
  constexpr double kMostCents = 9e15;  // far above any till amount; keeps the cast defined
  const double c = std::trunc(RoundMoney(x * 100));
  return static_cast<std::int64_t>(c < kMostCents ? c : kMostCents);
}

}  // namespace orvo
