// Read-ahead for walks through the description matches. A pick list asks for one match at a
// time ("the next after item n"); each statement the server runs for it costs far more than
// the row it returns, so a miss reads the next few matches in one statement and keeps them
// for the steps that follow. A kept row is given out only while nothing can have changed it:
// no writer transaction has touched items or item_stock and no stock fold has run since it
// was read (its pending stock is added when it is given out), and it is younger than
// kMaxAge, which bounds what an edit by another connection could leave unseen.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "shop/shop_rows.h"

namespace orvo {

class WalkAhead {
 public:
  // What a reader saw before its statement began.
  struct Seen {
    std::uint64_t itemChanges = 0;
    std::uint64_t folds = 0;
  };
  struct Kept {
    ItemRow row;  // its stock as stored when it was read
    Seen seen;
  };
  static constexpr std::chrono::milliseconds kMaxAge{50};
  static constexpr int kRows = 16;  // rows one statement reads for a walk under way
  static constexpr std::size_t kMaxKept = 512;

  // The row kept for the step after item `after` of the walk of `text`, if it is still good
  // (`itemChanges`: the writer's change count as it is now).
  std::optional<Kept> take(const std::string& text, std::int64_t after, std::uint64_t itemChanges);
  // Rows worth reading for the step after `after`: kRows when a step of this walk has just
  // answered `after` (a walk is under way), else 1 (a first match, or a lone "next").
  int rowsFor(const std::string& text, std::int64_t after);
  // Keeps rows[1..] of a statement's matches, each for the step after the row before it, and
  // notes the first as answered.
  void keep(const std::string& text, const std::vector<ItemRow>& rows, Seen seen);

 private:
  using Clock = std::chrono::steady_clock;
  struct Entry {
    Kept kept;
    Clock::time_point at;
  };
  void dropOld(Clock::time_point now);

  std::mutex mu_;
  std::map<std::pair<std::string, std::int64_t>, Entry> rows_;
  // The row each walk last answered from a statement.
  std::map<std::string, std::pair<std::int64_t, Clock::time_point>> answered_;
};

}  // namespace orvo
