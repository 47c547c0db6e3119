// Proposals only ever climb, so every number handed out lies below the counter. Numbers the
// counter jumped over (a customer stored above it) were never handed out: each such run is
// kept as a counter row "customer_unproposed:FIRST" = LAST, and once the top is taken the
// proposals come from those runs alone, never from a gap a cancelled form left.
#include "service/customer_proposals.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <vector>

#include "serverlink/customer_record.h"
#include "shop/customer_store.h"
#include "shop/settings_store.h"

namespace orvo {
namespace {

constexpr char kNext[] = "next_customer";
constexpr char kRunPrefix[] = "customer_unproposed:";
constexpr std::int64_t kTop = CustomerRecord::kMaxNumber;

struct Run {
  std::int64_t first = 0, last = 0;
};

std::string RunName(std::int64_t first) { return kRunPrefix + std::to_string(first); }

Result<std::vector<Run>> UnproposedRuns(Connection& c) {
  auto s = c.stmt("SELECT name, value FROM counters WHERE name LIKE 'customer_unproposed:%'");
  if (!s.ok()) return s.status();
  std::vector<Run> runs;
  while ((*s)->step()) {
    const std::string name = (*s)->text(0);
    if (!name.starts_with(kRunPrefix)) continue;  // LIKE's _ matches any character
    std::int64_t first = 0;
    const char* from = name.data() + sizeof kRunPrefix - 1;
    const char* end = name.data() + name.size();
    // A row of another shape is not one of ours: it is passed over, never proposed from.
    if (auto [at, ec] = std::from_chars(from, end, first); ec == std::errc() && at == end)
      runs.push_back({first, (*s)->int64(1)});
  }
  if (!(*s)->status().ok()) return (*s)->status();
  (*s)->reset();
  std::sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.first < b.first; });
  return runs;
}

Status DropRun(Connection& c, std::int64_t first) {
  auto s = c.stmt("DELETE FROM counters WHERE name = ?1");
  if (!s.ok()) return s.status();
  const std::string name = RunName(first);
  (*s)->bind(1, name);
  return (*s)->run();
}

Status KeepRun(Connection& c, const Run& run) {
  if (run.first > run.last) return Status::Ok();
  const std::string name = RunName(run.first);
  return PutCounter(c, name.c_str(), run.last);
}

// The lowest free number of the runs never proposed, taken out of its run; 0 when none.
Result<std::int64_t> TakeFromRuns(Connection& c) {
  auto runs = UnproposedRuns(c);
  if (!runs.ok()) return runs.status();
  for (const Run& run : *runs) {
    auto free = LowestFreeCustomerNumber(c, run.first, std::min(run.last, kTop));
    if (!free.ok()) return free.status();
    if (Status s = DropRun(c, run.first); !s.ok()) return s;
    if (*free == 0) continue;  // every number of it is a customer's now
    if (Status s = KeepRun(c, {*free + 1, run.last}); !s.ok()) return s;
    return *free;
  }
  return std::int64_t{0};
}

// Moves the counter to `number` + 1, keeping the numbers it jumps over as a run.
Status JumpTo(Connection& c, std::int64_t counter, std::int64_t number) {
  if (Status s = KeepRun(c, {counter, number - 1}); !s.ok()) return s;
  return PutCounter(c, kNext, number + 1);
}

}  // namespace

Status NoteCustomerStored(Connection& c, std::int64_t number) {
  auto counter = Counter(c, kNext, 1);
  if (!counter.ok()) return counter.status();
  if (*counter > number) return Status::Ok();
  return JumpTo(c, *counter, number);
}

Result<std::int64_t> ProposeCustomerNumber(Connection& c) {
  auto counter = Counter(c, kNext, 1);
  if (!counter.ok()) return counter.status();
  auto highest = HighestCustomerNumber(c);
  if (!highest.ok()) return highest.status();
  const std::int64_t n = std::max(*counter, *highest + 1);
  if (n <= kTop) {
    // Jumping over stored customers: the numbers between were never handed out.
    if (Status s = JumpTo(c, *counter, n); !s.ok()) return s;
    return n;
  }
  // The top is taken: first what lies between the counter and the top (never handed out
  // either), then the runs jumped over; the counter stays above every number handed out.
  if (*counter <= kTop) {
    auto free = LowestFreeCustomerNumber(c, *counter, kTop);
    if (!free.ok()) return free.status();
    if (*free != 0) {
      if (Status s = PutCounter(c, kNext, *free + 1); !s.ok()) return s;
      return *free;
    }
  }
  return TakeFromRuns(c);
}

}  // namespace orvo
