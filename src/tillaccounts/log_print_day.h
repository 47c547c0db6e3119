// What the log print commands hand to the log printout: the print mode and, for a given day,
// the day text "DD/MM/YYYY" typed into the prompt box.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orvo {

class Ui;

enum class LogPrintMode : int {
  kToday = 2,        // "&Print log for today", also "Exit - print log"
  kWholeLog = 4,     // "Pri&nt the log file"
  kFromDay = 6,      // "Pr&int log from a specific day"
  kPreviousLog = 8,  // "Print o&ld log file"
};

inline constexpr const char* kDayPrompt = "Enter day (DD/MM/YYYY):";

// Only the shape is checked: ten characters with "/" as the third and sixth. A day of 32
// or a month of 13 passes and simply matches nothing.
bool IsDayText(std::string_view text);

// The prompt box's answer (UTF-8) as the day text (record text), or "Invalid date" /
// "Problem" and nothing.
std::optional<std::string> CheckedDayText(Ui& ui, std::string_view answer);

}  // namespace orvo
