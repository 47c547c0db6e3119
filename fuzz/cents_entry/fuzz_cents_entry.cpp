// Any text as a typed amount: a finite value, whole cents that are never negative, a
// digits-only entry that reads back as its own cents, and the strict readers taking only
// what the lenient one reads the same way.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "basket/cents_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const double v = orvo::CentsEntryValue(text);
  if (!std::isfinite(v)) std::abort();
  if (orvo::Cents(v) < 0 || orvo::Cents(orvo::AmountValue(text)) < 0) std::abort();
  std::string digits;
  for (char c : text)
    if (c >= '0' && c <= '9' && digits.size() < 9) digits += c;
  if (!digits.empty() && orvo::Cents(orvo::CentsEntryValue(digits)) != std::stoll(digits))
    std::abort();
  if (const auto typed = orvo::TypedCents(text)) {
    if (*typed != v || std::fabs(*typed) > 1e10) std::abort();
  }
  if (const auto amount = orvo::TypedAmount(text)) {
    if (!std::isfinite(*amount) || std::fabs(*amount) > 1e10) std::abort();
  }
  return 0;
}
