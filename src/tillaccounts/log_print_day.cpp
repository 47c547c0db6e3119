// The day text of "Print log from a specific day".
#include "tillaccounts/log_print_day.h"

#include "platform/base/cp1252.h"
#include "platform/ui/ui.h"

namespace orvo {

bool IsDayText(std::string_view text) {
  return text.size() == 10 && text[2] == '/' && text[5] == '/';
}

std::optional<std::string> CheckedDayText(Ui& ui, std::string_view answer) {
  std::string day = Utf8ToCp1252(answer);
  if (!IsDayText(day)) {
    ui.messageBox(Owner::kMainWindow, "Invalid date", "Problem");
    return std::nullopt;
  }
  return day;
}

}  // namespace orvo
