// The sales a till made while its server was away, kept until the server has stored each one:
// a folder of one small file per sale (offline-queue/00000017.sale), written atomically and
// synced, so that a power cut at any moment leaves every sale either whole or not there; and
// what became of each later (finished at the till, stored or refused by the server) as
// entries appended to one journal (offline-queue/marks), each synced before the next is
// written; a torn last entry is left out. Files are never removed, so an offline number is
// never used twice. Safe to use from several threads (the window thread adds, the forwarder
// marks).
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/coding.h"
#include "platform/base/status.h"
#include "serverlink/transaction_record.h"
#include "tillaccounts/till_counters.h"

namespace orvo {

inline constexpr char kOfflineQueueFolder[] = "offline-queue";

enum class OfflineState : std::uint8_t {
  kWaiting = 0,    // not stored by the server yet
  kForwarded = 1,  // stored (or found stored) by the server: `answer` is its number
  kRefused = 2,    // refused by the server (`answer` the code): kept and shown, never dropped
};

struct OfflineSale {
  std::int32_t offlineNumber = 0;  // the till's own sequence, from 1
  bool refund = false;
  bool sentOnline = false;  // an online commit of this very record went out unanswered
  std::int64_t soldAt = 0;  // seconds since 1970 UTC
  TransactionRecord record{};
  // What selling it made of the till, fixed before it was kept so that doing it again after
  // a crash gives the same result: the counters with it counted, the log's size before it.
  bool applied = false;
  std::int32_t counterDay = 0;
  TillCounters counters;
  std::uint64_t logSize = 0;
  OfflineState state = OfflineState::kWaiting;
  std::int32_t answer = 0;
};

Bytes EncodeOfflineSale(const OfflineSale& s);
Result<OfflineSale> DecodeOfflineSale(ByteSpan bytes);

struct QueueCounts {
  int waiting = 0;
  int refused = 0;
  std::int64_t oldestWaiting = 0;  // soldAt of the oldest waiting, 0 when none
};

class OfflineQueue {
 public:
  // Reads every sale in `folder` (made when missing). A file that cannot be read as a sale is
  // renamed *.damaged and named in damaged(); its number is not given out again.
  static Result<std::unique_ptr<OfflineQueue>> Open(const std::filesystem::path& folder);
  // Only to look at a queue another instance may be writing: nothing is made, set aside or
  // cut, and nothing can be added or marked.
  static Result<std::unique_ptr<OfflineQueue>> Read(const std::filesystem::path& folder);

  // Gives `s` the next offline number and keeps it; it is on disk when this returns.
  Result<OfflineSale> add(OfflineSale s);
  // The selling of sale `number` is finished at the till (counters, log); on disk when Ok.
  Status markApplied(std::int32_t number);
  // The server's answer to sale `number` (kForwarded or kRefused): written when this returns
  // Ok, on disk once sync() has returned (or the next mark has been written). A mark lost to a
  // power cut only sends the sale again, which the server answers as a replay.
  Status markAnswered(std::int32_t number, OfflineState state, std::int32_t answer);
  // Makes the last mark written last.
  Status sync();
  ~OfflineQueue();

  std::optional<OfflineSale> oldestWaiting() const;
  std::optional<OfflineSale> find(std::int32_t offlineNumber) const;
  // The newest sale whose selling may not have been finished (counters, log).
  std::optional<OfflineSale> unapplied() const;
  // A sale kept from an online attempt of exactly this record.
  std::optional<OfflineSale> heldOnlineAttempt(const TransactionRecord& record) const;
  QueueCounts counts() const;
  // Waiting sales behind (after) `offlineNumber`, and the oldest of them.
  QueueCounts behind(std::int32_t offlineNumber) const;
  std::vector<OfflineSale> all() const;
  const std::vector<std::string>& damaged() const { return damaged_; }
  const std::filesystem::path& folder() const { return folder_; }

 private:
  explicit OfflineQueue(std::filesystem::path folder) : folder_(std::move(folder)) {}
  static Result<std::unique_ptr<OfflineQueue>> Load(const std::filesystem::path& folder,
                                                    bool writing);
  std::filesystem::path fileOf(std::int32_t number) const;
  Status write(const OfflineSale& s) const;
  OfflineSale* entry(std::int32_t number);
  Status append(std::int32_t number, std::uint8_t what, std::int32_t answer);
  Status syncLocked();

  mutable std::mutex mu_;
  std::filesystem::path folder_;
  std::vector<OfflineSale> sales_;  // by offline number
  std::int32_t next_ = 1;
  std::vector<std::string> damaged_;
  int marks_ = -1;  // the journal, open for appending
  bool unsynced_ = false;
};

}  // namespace orvo
