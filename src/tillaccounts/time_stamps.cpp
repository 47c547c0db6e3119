// Time-stamp texts shared by the log writers and the records.
#include "tillaccounts/time_stamps.h"

#include <cstdio>

#include "platform/base/cp1252.h"
#include "platform/system/date_format.h"
#include "platform/system/services.h"

namespace orvo {
namespace {

// The number in text[from, from + len), leading blanks allowed; -1 when it is none.
int FieldNumber(std::string_view text, std::size_t from, std::size_t len) {
  // Must come first: substr throws when `from` lies past the end of the text.
  if (text.size() < from + len) return -1;
  std::string_view f = text.substr(from, len);
  while (!f.empty() && f.front() == ' ') f.remove_prefix(1);
  if (f.empty()) return -1;
  int v = 0;
  for (char c : f) {
    if (c < '0' || c > '9') return -1;
    v = v * 10 + (c - '0');
  }
  return v;
}

}  // namespace

LocalTime Now(const SystemServices& sys) {
  // Built on the first call and shared by later ones.
  static const SystemClock machine;
  return (sys.clock ? *sys.clock : static_cast<const Clock&>(machine)).now();
}

std::string ClockText(const LocalTime& t) {
  char buf[64];
  // No separator stands between minute and day, so the date begins at character 5; ClockDate and
  // ShortDate count on that.
  std::snprintf(buf, sizeof buf, "%02d:%02d%02d/%02d/%d", t.hour, t.minute, t.day, t.month, t.year);
  return buf;
}
std::string ClockText(const SystemServices& sys) { return ClockText(Now(sys)); }

std::string DateText(const LocalTime& t) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%02d/%02d/%d", t.day, t.month, t.year);
  return buf;
}
std::string DateText(const SystemServices& sys) { return DateText(Now(sys)); }

std::string ClockTime(std::string_view c) {
  if (c.size() < 5) return std::string(c);
  // Character 2 is not copied; a colon is put in its place whatever it was.
  return {c[0], c[1], ':', c[3], c[4]};
}

std::string_view ClockDate(std::string_view c) {
  return c.size() > 5 ? c.substr(5) : std::string_view{};
}

bool ShortDate(const DateFormatter& dates, std::string& text) {
  int day = FieldNumber(text, 5, 2), month = FieldNumber(text, 8, 2),
      year = FieldNumber(text, 11, 4);
  // An unreadable field arrives as -1 and fails these ranges too. The day is not checked against
  // the month: 31 February gets past this line.
  if (day < 1 || day > 31 || month < 1 || month > 12 || year < 1980) return false;
  LocalTime t;
  t.year = year;
  t.month = month;
  t.day = day;
  auto r = dates.format(t, kShortDatePicture);
  if (!r.ok()) return false;
  std::string out = Utf8ToCp1252(*r);
  // The buffer size includes a terminator, hence 80 characters are already too many. `text` is
  // assigned only after this last check, which keeps it intact on failure.
  if (out.empty() || out.size() >= kShortDateBuffer) return false;
  text = std::move(out);
  return true;
}

std::string EntryDate(const LocalTime& t, const DateFormatter& dates) {
  char buf[64];
  // The dummy "00:00" moves the day to character 5, where ShortDate looks for it. 7 March 2026
  // becomes "00:00 7/ 3/2026"; FieldNumber skips the padding blanks.
  std::snprintf(buf, sizeof buf, "00:00%2d/%2d/%d", t.day, t.month, t.year);
  std::string text = buf;
  if (ShortDate(dates, text)) return text;
  std::snprintf(buf, sizeof buf, "%2d/%2d/%d", t.day, t.month, t.year);
  return buf;
}
// `sys.dates` is dereferenced unchecked, so it must be set, whereas a null clock is handled by
// Now.
std::string EntryDate(const SystemServices& sys) { return EntryDate(Now(sys), *sys.dates); }

}  // namespace orvo
