// Text-based rounding of money, independent of the process locale.
#include "basket/money.h"

#include <charconv>
#include <cmath>

namespace orvo {
namespace {

// from_chars takes no leading plus sign, hence the skip. Text it cannot read leaves 0.
double ParseFixed(const std::string& text) {
  double v = 0;
  const char* first = text.data();
  if (!text.empty() && text.front() == '+') ++first;
  std::from_chars(first, text.data() + text.size(), v);
  return v;
}

}  // namespace

float Round2(double x) { return static_cast<float>(ParseFixed(FormatFixed(x, 2))); }

// 1.235 becomes "1.239" and then 1.24, or 1.23 with roundDown; 1.234 gives 1.23 either way.
float RoundTax(float t, bool roundDown) {
  std::string text = FormatFixed(t, 3);
  const bool up = !text.empty() && text.back() > '4';
  if (up) text.back() = '9';
  double rounded = ParseFixed(FormatFixed(ParseFixed(text), 2));
  if (up && roundDown) rounded -= 0.01;
  return static_cast<float>(rounded);
}

}  // namespace orvo
