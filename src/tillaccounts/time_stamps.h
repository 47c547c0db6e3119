// The time stamps of the Activity log and of the records: the clock text
// "HH:MMDD/MM/YYYY", the date text "DD/MM/YYYY", the short date in the locale picture
// "ddd d MMM yy" and the entry date built from it.
#pragma once

#include <string>
#include <string_view>

#include "platform/system/clock.h"

namespace orvo {

class DateFormatter;
struct SystemServices;

inline constexpr const char* kShortDatePicture = "ddd d MMM yy";
inline constexpr std::size_t kShortDateBuffer = 80;  // the short date fits in 79 characters

// "%02d:%02d%02d/%02d/%d": hour, minute, day, month, year (09:0517/12/2026).
std::string ClockText(const LocalTime& t);
std::string ClockText(const SystemServices& sys);
// "%02d/%02d/%d": day, month, year.
std::string DateText(const LocalTime& t);
std::string DateText(const SystemServices& sys);

// The hour and minute digits of a clock text as "HH:MM", and its date part (from char 5).
std::string ClockTime(std::string_view clockText);
std::string_view ClockDate(std::string_view clockText);

// Replaces `text`, whose characters 5-6, 8-9 and 11-14 hold day, month and year, by that
// date in the picture "ddd d MMM yy". Returns false, leaving `text` as it was, when the
// day is not 1-31, the month not 1-12, the year before 1980, or formatting fails.
// The result is in the log's code page (Windows-1252).
bool ShortDate(const DateFormatter& dates, std::string& text);

// Today's short date, else "%2d/%2d/%d" (day, month, year).
std::string EntryDate(const LocalTime& t, const DateFormatter& dates);
std::string EntryDate(const SystemServices& sys);

// The clock of `sys`, or the machine's when it has none.
LocalTime Now(const SystemServices& sys);

}  // namespace orvo
