// Dates in words: formats a day with a picture such as "ddd d MMM yy" (Wed 17 Dec 26),
// "dddd MMMM d yyyy" or "MMM d yyyy", with the day and month names of the system locale.
//
// Picture grammar: d dd (day), ddd dddd (day name), M MM (month), MMM MMMM (month name),
// y yy (two-digit year, y without a leading zero), yyyy (year), 'text' (literal, '' is a
// quote); any other character stands for itself. The weekday is worked out from the date.
#pragma once

#include <string>
#include <string_view>

#include "platform/base/status.h"
#include "platform/system/clock.h"

namespace orvo {

class DateFormatter {
 public:
  virtual ~DateFormatter() = default;
  // Only year, month and day of `t` are used. Fails on a day that does not exist
  // (31 February) and on years outside 1601-30827. The result is UTF-8.
  Result<std::string> format(const LocalTime& t, std::string_view picture) const;

 protected:
  // weekday 0 = Sunday, month 1-12.
  virtual std::string dayName(int weekday, bool abbreviated) const = 0;
  virtual std::string monthName(int month, bool abbreviated) const = 0;
};

// English names, whatever the machine's locale: the tests' formatter.
class EnglishDateFormatter final : public DateFormatter {
 protected:
  std::string dayName(int weekday, bool abbreviated) const override;
  std::string monthName(int month, bool abbreviated) const override;
};

// The names of the locale the environment selects (LC_ALL, LC_TIME, LANG), read once;
// English when that locale is missing or its names cannot be read.
class LocaleDateFormatter final : public DateFormatter {
 public:
  LocaleDateFormatter();

 protected:
  std::string dayName(int weekday, bool abbreviated) const override;
  std::string monthName(int month, bool abbreviated) const override;

 private:
  std::string days_[7], shortDays_[7], months_[12], shortMonths_[12];
};

// 0 = Sunday, for a date of the Gregorian calendar.
int WeekdayOf(int year, int month, int day);
int DaysInMonth(int year, int month);

}  // namespace orvo
