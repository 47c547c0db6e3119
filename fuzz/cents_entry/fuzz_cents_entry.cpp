// Any text as a typed amount: a finite value, whole cents that are never negative, and a
// digits-only entry that reads back as its own cents.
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
  return 0;
}
