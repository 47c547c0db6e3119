// A batch of sales and refunds read set-based: on PostgreSQL every statement is a round trip to
// the database server, so the writer reads what all the batch's jobs will ask for (their tills'
// stored attempts, the selling-short setting, the stock of their items, the next number) in a
// few statements before the first job runs, and the jobs then write without waiting (the
// connection defers writes). A job finds here only what is still true when it runs; for the
// rest (a second sale of a till within the batch, say) it asks the database as usual.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "service/batch_stock.h"
#include "shop/till_attempts.h"
#include "store/connection.h"

namespace orvo {

// What a sale or refund job will read, told to its batch before it runs.
struct SaleForecast {
  AttemptKey key;
  std::vector<std::int64_t> items;
};

class BatchReads {
 public:
  // Inside the batch's transaction, before its first job, when every job of the batch is a
  // sale or refund (nothing else can change what is read in between).
  Status readAhead(Connection& c, BatchStock& stock, const std::vector<const SaleForecast*>& sales);
  // The batch is over (committed or rolled back).
  void clear();
  bool active() const { return active_; }

  // The attempt stored under the sale's key (nullopt inside: none), as read ahead; nothing
  // when the job must ask the database: nothing was read ahead, or an earlier job of the
  // batch was of the same till (it may have stored or replayed).
  std::optional<std::optional<StoredAttempt>> attempt(const SaleForecast& sale);
  // Whether a sale may sell short, as read ahead.
  std::optional<bool> sellShort() const { return sellShort_; }
  // The number the next stored transaction takes, as read ahead and counted since.
  std::optional<std::int64_t> nextNumber() const { return nextNumber_; }
  // A transaction was stored under `number`.
  void numbered(std::int64_t number);

 private:
  bool active_ = false;
  std::unordered_map<const SaleForecast*, std::optional<StoredAttempt>> attempts_;
  std::set<std::pair<std::string, bool>> tillsSeen_;
  std::optional<bool> sellShort_;
  std::optional<std::int64_t> nextNumber_;
};

}  // namespace orvo
