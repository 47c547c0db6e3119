// Petty-cash payments.
#include "tillaccounts/petty_cash.h"

#include <charconv>
#include <cmath>
#include <string>

#include "platform/ui/ui.h"
#include "platform/ui/ui_services.h"
#include "tillaccounts/activity_log.h"
#include "tillaccounts/till_figures.h"

namespace orvo {

// Works from the front: blanks are skipped, one sign is taken off, and from_chars reads the rest
// and stops at the first character that does not fit. " -4.20x" gives -4.2.
std::optional<double> PettyCashAmount(std::string_view entry) {
  std::size_t i = 0;
  while (i < entry.size() && (entry[i] == ' ' || (entry[i] >= '\t' && entry[i] <= '\r'))) ++i;
  bool negative = false;
  // from_chars accepts no plus sign, so the sign is taken off here. Only one goes: "--5" fails the
  // digit test below and reads as 0.
  if (i < entry.size() && (entry[i] == '+' || entry[i] == '-')) negative = entry[i++] == '-';
  // Only plain decimals: no hexadecimal, no "inf" or "nan" words.
  if (i >= entry.size() || !((entry[i] >= '0' && entry[i] <= '9') || entry[i] == '.')) return 0.0;
  double v = 0;
  const auto r =
      std::from_chars(entry.data() + i, entry.data() + entry.size(), v, std::chars_format::general);
  if (r.ec == std::errc::invalid_argument) return 0.0;  // "." alone, say
  // A number too large for a double, such as "1e999", comes back as an error code and must not
  // pass for 0.
  if (r.ec != std::errc() || !std::isfinite(v)) return std::nullopt;
  return negative ? -v : v;
}

double RoundedToCents(double amount) {
  const std::string text = FigureText(amount);
  double v = 0;
  const char* first = text.data();
  // The minus is skipped for the parse and put back in the return.
  if (*first == '-') ++first;
  std::from_chars(first, text.data() + text.size(), v);
  return text[0] == '-' ? -v : v;
}

bool RecordPettyCash(const UiServices& sys, TillCounters& counters, std::string_view entry,
                     std::int64_t operatorNumber, std::string_view operatorName) {
  const std::optional<double> amount = PettyCashAmount(entry);
  if (!amount) {
    sys.ui->messageBox(Owner::kMainWindow, "Invalid amount", "Problem");
    return false;
  }
  if (*amount < 0) {
    sys.ui->messageBox(Owner::kMainWindow, "Negative amount", "Problem");
    return false;
  }
  const double rounded = RoundedToCents(*amount);
  // Adds the rounded figure that is also logged, so counter and log entry agree: 4.206 goes into
  // both as 4.21.
  counters[TillCounters::kPettyCash] += rounded;
  // Tells the user itself when bun4.dat cannot be opened; the payment stays counted.
  if (!LogPettyCash(sys, operatorNumber, operatorName, rounded)) return true;
  sys.ui->messageBox(Owner::kMainWindow, "Recorded", "Petty cash payment");
  return true;
}

}  // namespace orvo
