// Read-ahead of description walks.
#include "service/walk_ahead.h"

namespace orvo {

std::optional<WalkAhead::Kept> WalkAhead::take(const std::string& text, std::int64_t after,
                                               std::uint64_t itemChanges) {
  std::lock_guard lock(mu_);
  auto it = rows_.find({text, after});
  if (it == rows_.end()) return std::nullopt;
  Entry entry = std::move(it->second);
  rows_.erase(it);
  if (entry.kept.seen.itemChanges != itemChanges || Clock::now() - entry.at > kMaxAge) {
    return std::nullopt;
  }
  return std::move(entry.kept);
}

void WalkAhead::keep(const std::string& text, const std::vector<ItemRow>& rows, Seen seen) {
  if (rows.size() < 2) return;
  const Clock::time_point now = Clock::now();
  std::lock_guard lock(mu_);
  // Old rows of walks given up half-way are dropped together, now and then.
  if (rows_.size() + rows.size() > kMaxKept) {
    for (auto it = rows_.begin(); it != rows_.end();) {
      it = now - it->second.at > kMaxAge ? rows_.erase(it) : std::next(it);
    }
    if (rows_.size() + rows.size() > kMaxKept) rows_.clear();
  }
  for (std::size_t i = 1; i < rows.size(); ++i) {
    rows_[{text, rows[i - 1].number}] = Entry{Kept{rows[i], seen}, now};
  }
}

}  // namespace orvo
