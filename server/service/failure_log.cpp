// Rate-limited failure lines.
#include "service/failure_log.h"

namespace orvo {

std::optional<std::string> FailureLog::line(const Status& failure, std::int64_t nowMs) {
  const std::string text = failure.ToString();
  std::lock_guard lock(mu_);
  auto [it, fresh] = kinds_.try_emplace(text);
  Kind& k = it->second;
  // The minute runs from the last line returned, not the last failure, so a steady stream still
  // gets through: logged at 0, held back at 59999, returned at 60000.
  if (!fresh && nowMs - k.loggedMs < kQuietMs) {
    ++k.heldBack;
    return std::nullopt;
  }
  std::string out = text;
  if (k.heldBack > 0)
    out += " (and " + std::to_string(k.heldBack) + " more since the last such line)";
  k = Kind{nowMs, 0};
  return out;
}

}  // namespace orvo
