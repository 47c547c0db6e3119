// Formatting under a thread-local C locale, so that no other thread sees the switch.
#include "platform/base/number_text.h"

#include <locale.h>

#include <charconv>
#include <cmath>
#include <cstdio>

namespace orvo {
namespace {

locale_t CLocale() {
  // Created once and kept for the life of the process, since every formatting call uses it.
  static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return c;
}

}  // namespace

std::string CFormatV(const char* format, std::va_list args) {
  // uselocale switches this thread only; the old locale is put back before returning.
  const locale_t old = uselocale(CLocale());
  std::va_list again;
  // The first vsnprintf uses up args, so a second pass needs its own copy.
  va_copy(again, args);
  char small[256];
  const int n = std::vsnprintf(small, sizeof small, format, args);
  std::string out;
  // n leaves out the NUL: 255 characters still fit, while 256 take the second pass. A negative n,
  // a formatting error, gives an empty text.
  if (n >= 0 && static_cast<std::size_t>(n) < sizeof small) {
    out.assign(small, static_cast<std::size_t>(n));
  } else if (n >= 0) {
    out.resize(static_cast<std::size_t>(n) + 1);
    std::vsnprintf(out.data(), out.size(), format, again);
    out.resize(static_cast<std::size_t>(n));
  }
  va_end(again);
  uselocale(old);
  return out;
}

std::string CFormat(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  std::string out = CFormatV(format, args);
  va_end(args);
  return out;
}

std::string FormatFixed(double x, int decimals) {
  if (!std::isfinite(x)) x = 0;  // money never holds these; keep the text a number
  // The largest double has 309 digits before the point; with sign and point that leaves room for
  // 89 decimals. Beyond the buffer the result is "0".
  char buf[400];
  auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, decimals);
  if (r.ec != std::errc()) return "0";
  return std::string(buf, r.ptr);
}

}  // namespace orvo
