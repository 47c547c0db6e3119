// A date formatter of a locale whose names are too long for the till's short dates, so the
// callers fall back to their numeric forms.
#pragma once

#include <string>

#include "platform/system/date_format.h"

namespace orvo {

class LongNamesDateFormatter final : public DateFormatter {
 protected:
  std::string dayName(int, bool) const override { return std::string(64, 'd'); }
  std::string monthName(int, bool) const override { return std::string(64, 'm'); }
};

}  // namespace orvo
