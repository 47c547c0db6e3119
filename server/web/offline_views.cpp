// The back office's texts of the sales tills hold while the server is away.
#include "web/offline_views.h"

namespace orvo::web {

std::string WaitingText(const TillWaiting& w, std::time_t now) {
  if (w.waiting <= 0) return {};
  std::string text = std::to_string(w.waiting) + " waiting";
  if (w.oldest <= 0) return text;
  const auto oldest = static_cast<std::time_t>(w.oldest);
  std::tm at{}, today{};
  localtime_r(&oldest, &at);
  localtime_r(&now, &today);
  char buf[32];
  const bool sameDay = at.tm_year == today.tm_year && at.tm_yday == today.tm_yday;
  std::strftime(buf, sizeof buf, sameDay ? "%H:%M" : "%Y-%m-%d %H:%M", &at);
  return text + ", oldest " + buf;
}

}  // namespace orvo::web
