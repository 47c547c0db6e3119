// The commit whose answer is not known yet, kept in pending.dat so that it outlives the
// process: the record exactly as it is sent, written (and flushed to disk) before the call
// goes out, and once the server has answered, the answer with what it makes of the till's
// counters, log and next number. The file goes when all of that has been done; a till that
// starts with one settles it before anything else (see commit_settle.h).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

#include "platform/base/coding.h"
#include "platform/base/status.h"
#include "serverlink/transaction_record.h"
#include "tillaccounts/till_counters.h"

namespace orvo {

inline constexpr char kPendingCommitFile[] = "pending.dat";

enum class PendingKind : std::uint8_t {
  kSale = 1,
  kAccountSale = 2,  // a sale for a customer from the "Customer transaction" dialog
  kRefund = 3,
};

// What the server's acceptance makes of the till, fixed when the answer arrived so that
// doing it again after a crash gives the same result rather than counting twice.
struct PendingAnswer {
  std::int32_t r = 0;           // the server's answer (>= 20: stored as number r - 21)
  std::int32_t counterDay = 0;  // the till-counter day `counters` belong to
  TillCounters counters;        // the till counters with this commit counted
  std::uint64_t logSize = 0;    // bun4.dat's size before this commit's entry
};

struct PendingCommit {
  PendingKind kind = PendingKind::kSale;
  TransactionRecord record{};
  std::optional<PendingAnswer> answer;
};

Bytes EncodePendingCommit(const PendingCommit& p);
// Corrupt when the bytes are not a whole pending commit of this version.
Result<PendingCommit> DecodePendingCommit(ByteSpan bytes);

// Replaces the file atomically; it is on disk when this returns Ok.
Status WritePendingCommit(const std::filesystem::path& file, const PendingCommit& p);
// Nothing when there is no file; Corrupt (with the reason) when it cannot be read as one.
Result<std::optional<PendingCommit>> ReadPendingCommit(const std::filesystem::path& file);
// Removes the file and makes the removal last; Ok when there was none.
Status RemovePendingCommit(const std::filesystem::path& file);

}  // namespace orvo
