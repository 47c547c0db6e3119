// Picture formatting of dates and the two sources of day and month names.
#include "platform/system/date_format.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <cstdio>
#include <cstring>

namespace orvo {
namespace {

// Turns a date into text by walking a picture in runs of equal characters and asking a subclass
// for day and month names. DateFormatter::format rejects impossible dates first, so the name
// methods receive a weekday of 0-6 and a month of 1-12 from it. The English formatter reads these
// tables directly. The locale formatter copies them as defaults, replaces what the system locale
// can supply in its constructor, and from then on only reads its own arrays.
constexpr const char* kDays[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                  "Thursday", "Friday", "Saturday"};
constexpr const char* kMonths[12] = {"January",   "February", "March",    "April",
                                     "May",       "June",     "July",     "August",
                                     "September", "October",  "November", "December"};

// The width is a minimum: 7 at width 2 gives "07", while a longer number is not cut.
std::string Digits(int v, int width) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%0*d", width, v);
  return buf;
}

// The locale's text in UTF-8; empty when it cannot be converted.
std::string ToUtf8(const char* text, const char* codeset) {
  if (!text || !*text) return {};
  if (!codeset || !std::strcmp(codeset, "UTF-8")) return text;
  iconv_t cd = iconv_open("UTF-8", codeset);
  if (cd == reinterpret_cast<iconv_t>(-1)) return {};
  // Four output bytes for each input byte leave ample room, as a UTF-8 character takes at most
  // four.
  std::string in(text), out(in.size() * 4 + 4, '\0');
  char* ip = in.data();
  char* op = out.data();
  std::size_t il = in.size(), ol = out.size();
  std::size_t r = iconv(cd, &ip, &il, &op, &ol);
  iconv_close(cd);
  if (r == static_cast<std::size_t>(-1)) return {};
  // iconv lowers ol by what it wrote, so the difference is the length of the result.
  out.resize(out.size() - ol);
  return out;
}

}  // namespace

// Returns 0 for a month outside 1-12, so format refuses every day of it. Century years are leap
// only when divisible by 400: February has 28 days in 1900 and 29 in 2000.
int DaysInMonth(int year, int month) {
  static constexpr int kLen[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return kLen[month - 1] + (month == 2 && leap ? 1 : 0);
}

int WeekdayOf(int year, int month, int day) {
  // Sakamoto's method.
  static constexpr int kOffset[12] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  // January and February count with the previous year, so that a leap day affects only the dates
  // after it.
  if (month < 3) --year;
  // For 29 February 2024 the year is now 2023: 2023 + 505 - 20 + 5 + 3 + 29 = 2545, and 2545 % 7 =
  // 4, a Thursday. The month must be 1-12, as it indexes the table unchecked.
  return (year + year / 4 - year / 100 + year / 400 + kOffset[month - 1] + day) % 7;
}

Result<std::string> DateFormatter::format(const LocalTime& t, std::string_view picture) const {
  if (t.year < 1601 || t.year > 30827 || t.month < 1 || t.month > 12 || t.day < 1 ||
      t.day > DaysInMonth(t.year, t.month))
    return Status::Invalid("no such date");
  std::string out;
  std::size_t i = 0;
  while (i < picture.size()) {
    char c = picture[i];
    std::size_t n = 1;
    while (i + n < picture.size() && picture[i + n] == c) ++n;
    switch (c) {
      case 'd':
        // The run length picks the form; four or more letters give the full name.
        out += n == 1   ? std::to_string(t.day)
               : n == 2 ? Digits(t.day, 2)
                        : dayName(WeekdayOf(t.year, t.month, t.day), n == 3);
        break;
      case 'M':
        out += n == 1   ? std::to_string(t.month)
               : n == 2 ? Digits(t.month, 2)
                        : monthName(t.month, n == 3);
        break;
      case 'y':
        // For 2005, "y" gives 5, "yy" gives 05 and three or more letters give 2005.
        out += n == 1   ? std::to_string(t.year % 100)
               : n == 2 ? Digits(t.year % 100, 2)
                        : std::to_string(t.year);
        break;
      case '\'': {
        // Literal text up to the closing quote; a doubled quote is one quote.
        n = 1;
        // Here n counts the characters used up, starting with the opening quote, so the run length
        // found above is dropped. The picture '''' thus gives one quote: the middle pair adds it
        // and the fourth character closes the text. Without a closing quote the literal runs to
        // the end of the picture.
        while (i + n < picture.size()) {
          if (picture[i + n] == '\'') {
            if (i + n + 1 < picture.size() && picture[i + n + 1] == '\'') {
              out += '\'';
              n += 2;
              continue;
            }
            ++n;
            break;
          }
          out += picture[i + n];
          ++n;
        }
        break;
      }
      default:
        out.append(n, c);
    }
    i += n;
  }
  return out;
}

std::string EnglishDateFormatter::dayName(int weekday, bool abbreviated) const {
  std::string s = kDays[weekday % 7];
  return abbreviated ? s.substr(0, 3) : s;
}
std::string EnglishDateFormatter::monthName(int month, bool abbreviated) const {
  std::string s = kMonths[(month - 1) % 12];
  return abbreviated ? s.substr(0, 3) : s;
}

LocaleDateFormatter::LocaleDateFormatter() {
  for (int i = 0; i < 7; ++i) {
    // English goes in first, so a missing locale or a name that cannot be converted leaves a
    // usable entry.
    days_[i] = kDays[i];
    shortDays_[i] = days_[i].substr(0, 3);
  }
  for (int i = 0; i < 12; ++i) {
    months_[i] = kMonths[i];
    shortMonths_[i] = months_[i].substr(0, 3);
  }
  // Loads the environment's locale as a separate object, leaving the process's own locale alone.
  // LC_CTYPE is included because the codeset comes from it.
  locale_t loc = newlocale(LC_TIME_MASK | LC_CTYPE_MASK, "", static_cast<locale_t>(0));
  if (!loc) return;
  const char* codeset = nl_langinfo_l(CODESET, loc);
  auto take = [&](nl_item item, std::string& into) {
    std::string s = ToUtf8(nl_langinfo_l(item, loc), codeset);
    if (!s.empty()) into = s;
  };
  for (int i = 0; i < 7; ++i) {
    // DAY_1 is Sunday, which matches weekday 0.
    take(DAY_1 + i, days_[i]);
    take(ABDAY_1 + i, shortDays_[i]);
  }
  for (int i = 0; i < 12; ++i) {
    take(MON_1 + i, months_[i]);
    take(ABMON_1 + i, shortMonths_[i]);
  }
  // Freed last, since the codeset and the names read above belong to the locale object; the arrays
  // hold copies.
  freelocale(loc);
}

std::string LocaleDateFormatter::dayName(int weekday, bool abbreviated) const {
  return abbreviated ? shortDays_[weekday % 7] : days_[weekday % 7];
}
std::string LocaleDateFormatter::monthName(int month, bool abbreviated) const {
  return abbreviated ? shortMonths_[(month - 1) % 12] : months_[(month - 1) % 12];
}

}  // namespace orvo
