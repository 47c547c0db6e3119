// Record time stamps from the server go through the short date; pictures through the
// date formatter. Neither may read past its text or accept a date that does not exist.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/system/date_format.h"
#include "tillaccounts/time_stamps.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const orvo::EnglishDateFormatter dates;
  const std::string input(reinterpret_cast<const char*>(data), size);
  std::string text = input;
  if (orvo::ShortDate(dates, text) && text.size() >= orvo::kShortDateBuffer) __builtin_trap();
  if (text != input && text.empty()) __builtin_trap();
  // The same bytes as a picture for a fixed day.
  orvo::LocalTime t{2026, 12, 17, 9, 5, 0, 4};
  (void)dates.format(t, input);
  return 0;
}
