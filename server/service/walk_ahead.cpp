// Read-ahead of description walks.
#include "service/walk_ahead.h"

namespace orvo {

// Removes the row even when it turns out to be stale, so a kept row is given out at most once. The
// fold count is not compared here; it goes back with the row for the caller to use.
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

int WalkAhead::rowsFor(const std::string& text, std::int64_t after) {
  std::lock_guard lock(mu_);
  auto it = answered_.find(text);
  // If a statement answered item 41 less than 50 ms ago, a request for the step after 41 reads 16
  // rows; any other step reads one.
  const bool underWay = it != answered_.end() && it->second.first == after &&
                        Clock::now() - it->second.second <= kMaxAge;
  return underWay ? kRows : 1;
}

void WalkAhead::keep(const std::string& text, const std::vector<ItemRow>& rows, Seen seen) {
  if (rows.empty()) return;
  const Clock::time_point now = Clock::now();
  std::lock_guard lock(mu_);
  if (rows_.size() + rows.size() > kMaxKept || answered_.size() >= kMaxKept) dropOld(now);
  answered_[text] = {rows.front().number, now};
  for (std::size_t i = 1; i < rows.size(); ++i) {
    // For matches 5, 8 and 12, row 8 is kept under 5 and row 12 under 8; row 5 is the answer to
    // the current step.
    rows_[{text, rows[i - 1].number}] = Entry{Kept{rows[i], seen}, now};
  }
}

void WalkAhead::dropOld(Clock::time_point now) {
  // Rows of walks given up half-way go together, now and then; if most are young, all go.
  for (auto it = rows_.begin(); it != rows_.end();) {
    it = now - it->second.at > kMaxAge ? rows_.erase(it) : std::next(it);
  }
  for (auto it = answered_.begin(); it != answered_.end();) {
    it = now - it->second.second > kMaxAge ? answered_.erase(it) : std::next(it);
  }
  // Clearing at half the limit leaves room, so the sweep does not run at every keep(). A dropped
  // row costs only another statement.
  if (rows_.size() >= kMaxKept / 2) rows_.clear();
  if (answered_.size() >= kMaxKept / 2) answered_.clear();
}

}  // namespace orvo
