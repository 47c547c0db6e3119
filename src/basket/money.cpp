// Text-based rounding of money, independent of the process locale.
#include "basket/money.h"

#include <charconv>
#include <cmath>

namespace orvo {
namespace {

double ParseFixed(const std::string& text) {
  double v = 0;
  const char* first = text.data();
  if (!text.empty() && text.front() == '+') ++first;
  std::from_chars(first, text.data() + text.size(), v);
  return v;
}

}  // namespace

std::string FormatFixed(double x, int decimals) {
  if (!std::isfinite(x)) x = 0;  // money never holds these; keep the text a number
  char buf[400];
  auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, decimals);
  if (r.ec != std::errc()) return "0";
  return std::string(buf, r.ptr);
}

float Round2(double x) { return static_cast<float>(ParseFixed(FormatFixed(x, 2))); }

float RoundTax(float t, bool roundDown) {
  std::string text = FormatFixed(t, 3);
  const bool up = !text.empty() && text.back() > '4';
  if (up) text.back() = '9';
  double rounded = ParseFixed(FormatFixed(ParseFixed(text), 2));
  if (up && roundDown) rounded -= 0.01;
  return static_cast<float>(rounded);
}

}  // namespace orvo
