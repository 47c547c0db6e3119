// Keeping, counting and logging a sale made offline.
#include "payment/offline_commit.h"

#include <ctime>
#include <filesystem>
#include <system_error>

#include "basket/sale.h"
#include "payment/commit_settle.h"
#include "platform/base/number_text.h"
#include "platform/system/clock.h"
#include "platform/system/work_files.h"
#include "platform/ui/ui.h"
#include "serverlink/config_file.h"
#include "serverlink/record_text.h"
#include "serverlink/terminal.h"
#include "tillaccounts/activity_log.h"

namespace orvo {
namespace {

constexpr char kOfflineCaption[] = "Offline";

// std::tm counts years from 1900 and months from 0, so March 2024 becomes 124 and 2. The -1 lets
// mktime work out whether daylight saving time applies, as the clock's local time does not say.
std::int64_t SoldAt(const Terminal& t) {
  const LocalTime now = t.sys.clock->now();
  std::tm tm{};
  tm.tm_year = now.year - 1900;
  tm.tm_mon = now.month - 1;
  tm.tm_mday = now.day;
  tm.tm_hour = now.hour;
  tm.tm_min = now.minute;
  tm.tm_sec = now.second;
  tm.tm_isdst = -1;
  return static_cast<std::int64_t>(std::mktime(&tm));
}

// Lets an offline sale use the same counting and logging as an online commit. A refund flag is
// enough, since SellOffline turns account sales away and does not queue pending ones.
PendingCommit AsCommit(const OfflineSale& s) {
  return PendingCommit{s.refund ? PendingKind::kRefund : PendingKind::kSale, s.record,
                       std::nullopt};
}

// Whether bun4.dat holds `text` after its first `from` bytes.
bool LogHolds(const Terminal& t, std::uint64_t from, const std::string& text) {
  Result<Bytes> bytes = ReadWholeFileBytes(t.sys.file(kLogFile));
  if (!bytes.ok() || bytes->size() <= from) return false;
  const std::string_view tail(reinterpret_cast<const char*>(bytes->data()) + from,
                              bytes->size() - from);
  return tail.find(text) != std::string_view::npos;
}

// From the kept sale on, each step can be done again with the same result: the entry is
// written unless the log has it already (entries written since stay), the counters are set
// to the values fixed with the sale.
void Finish(Terminal& t, OfflineLink& link, const OfflineSale& s) {
  const std::string number = OfflineSaleNumber(t, s.offlineNumber) + " offline";
  // Has to match the start of the entry that LogCommit writes, character for character; otherwise
  // a resumed sale would be logged twice. The text around the number keeps sale 1 from being found
  // in the entry of sale 11.
  const std::string heading =
      s.refund ? "Refund: " + number + "," : "Transaction " + number + "\r\n";
  if (!LogHolds(t, s.logSize, heading)) {
    LogCommit(t, AsCommit(s), number);
    (void)SyncFile(t.sys.file(kLogFile));
  }
  if (s.counterDay == t.live.tillCounterDay) t.counters = s.counters;
  (void)KeepCommitFigures(t, t.live.nextTransactionNumber);
  // Comes last: until the sale is marked as applied, FinishOfflineSales picks it up and repeats
  // these steps.
  if (!link.queue().markApplied(s.offlineNumber).ok())
    t.sys.ui->messageBox(Owner::kNone, "The offline queue could not be written.", "Problem");
}

// Keeps `record` in the queue and finishes it at the till; nothing when it could not be kept.
std::optional<OfflineSale> Keep(Terminal& t, OfflineLink& link, const TransactionRecord& record,
                                bool refund, bool sentOnline) {
  OfflineSale s;
  s.refund = refund;
  s.sentOnline = sentOnline;
  s.soldAt = SoldAt(t);
  s.record = record;
  s.counterDay = t.live.tillCounterDay;
  s.counters = t.counters;
  CountCommit(AsCommit(s), s.counters);
  s.logSize = LogSize(t);
  Result<OfflineSale> kept = link.queue().add(s);
  if (!kept.ok()) {
    t.sys.ui->messageBox(
        Owner::kMainWindow,
        "The sale could not be kept at the till (" + kept.status().message() + "): it is not sold.",
        "Problem");
    return std::nullopt;
  }
  // Works with the sale the queue returned, because that one carries the offline number.
  Finish(t, link, *kept);
  return *kept;
}

}  // namespace

// Null when the terminal's server object is not an OfflineLink; callers take that as a till that
// does not sell offline.
OfflineLink* OfflineLinkOf(const Terminal& t) { return dynamic_cast<OfflineLink*>(t.sys.server); }

// Gives, for example, "Front/7" for offline number 7 at a till named Front; without a till name
// the computer name takes its place.
std::string OfflineSaleNumber(const Terminal& t, std::int32_t offlineNumber) {
  const OfflineLink* link = OfflineLinkOf(t);
  const std::string& till =
      link != nullptr && !link->tillName().empty() ? link->tillName() : t.sys.computerName;
  return CFormat("%s/%d", till.c_str(), static_cast<int>(offlineNumber));
}

// A customer on the Basket rules out refunds too, not only sales. Null means the Basket may be
// kept offline.
const char* OfflineRefusalOf(const Terminal& t, CommitKind kind) {
  const TransactionRecord& b = t.basket;
  if (kind == CommitKind::kAccountSale || b.customerNumber != 0)
    return "The server is away: a sale for a customer needs the server and cannot be made "
           "offline. Sell without the customer, or wait until the server answers again.";
  if (kind == CommitKind::kRefund && b.refundForm == 3)
    return "The server is away: a refund on credit needs the customer's account and cannot be "
           "made offline. Refund in cash, or wait until the server answers again.";
  return nullptr;
}

// Deals first with a commit still in pending.dat, then keeps the Basket. 0 means the Basket was
// not sold and is left as it is.
std::int32_t SellOffline(Sale& sale, CommitKind kind) {
  Terminal& t = sale.t;
  OfflineLink* link = OfflineLinkOf(t);
  if (link == nullptr) return 0;
  // Checked before pending.dat is looked at, so a refusal changes neither the Basket nor the
  // earlier commit.
  if (const char* why = OfflineRefusalOf(t, kind)) {
    t.sys.ui->messageBox(Owner::kMainWindow, why, kOfflineCaption);
    return 0;
  }
  const bool refund = kind == CommitKind::kRefund;
  const std::filesystem::path pendingFile = t.sys.file(kPendingCommitFile);
  Result<std::optional<PendingCommit>> pending = ReadPendingCommit(pendingFile);
  // A pending account sale is not queued; it stays in pending.dat.
  if (pending.ok() && pending->has_value() && (**pending).kind != PendingKind::kAccountSale) {
    PendingCommit& p = **pending;
    if (p.answer) {
      (void)SettlePendingCommit(t, /*call=*/false);  // answered: only finished at the till
    } else {
      // Sent without an answer: kept as it went out, so the server can tell it stored it.
      const bool thisBasket = PendingIsBasketRetry(t, kind);
      // Whether the pending commit is this Basket had to be asked before this point: the check
      // reads pending.dat and the flag, and both are cleared below. pending.dat goes only once the
      // queue has the record, so a stop in between leaves it in both places, never in neither.
      std::optional<OfflineSale> kept =
          Keep(t, *link, p.record, p.kind == PendingKind::kRefund, /*sentOnline=*/true);
      if (!kept) return 0;
      if (!RemovePendingCommit(pendingFile).ok())
        t.sys.ui->messageBox(Owner::kNone, "pending.dat could not be removed.", "Problem");
      t.pendingOfThisRun = false;
      // The record just queued is this very Basket, so the function returns; going on would keep
      // the same sale a second time. Otherwise it was an earlier sale: the cashier is told, and
      // the Basket is kept as a sale of its own.
      if (thisBasket) {
        t.offlineSale = OfflineSaleNumber(t, kept->offlineNumber);
        return kSoldOffline;
      }
      t.sys.ui->messageBox(
          Owner::kNone,
          CFormat("%s %d, %s, sent without an answer, is kept at the till as %s until the "
                  "server answers again.",
                  p.kind == PendingKind::kRefund ? "Refund" : "Sale",
                  static_cast<int>(p.record.number), FormatMoney(p.record.grandTotal).c_str(),
                  OfflineSaleNumber(t, kept->offlineNumber).c_str()),
          kOfflineCaption);
    }
  }
  std::optional<OfflineSale> kept = Keep(t, *link, t.basket, refund, /*sentOnline=*/false);
  if (!kept) return 0;
  t.offlineSale = OfflineSaleNumber(t, kept->offlineNumber);
  return kSoldOffline;
}

void FinishOfflineSales(Terminal& t) {
  OfflineLink* link = OfflineLinkOf(t);
  if (link == nullptr) return;
  // Finds a sale that was queued but not marked as applied, as when the till stopped partway
  // through Finish.
  if (std::optional<OfflineSale> s = link->queue().unapplied()) Finish(t, *link, *s);
}

// Recognises a commit that SellOffline queued before it could remove pending.dat, so that settling
// does not send, count and log it again. A till without the link reads the queue from disk; with
// no folder, or a queue that cannot be read, the answer is false.
bool PendingHeldOffline(const Terminal& t, const TransactionRecord& record) {
  const std::filesystem::path folder = t.sys.file(kOfflineQueueFolder);
  std::error_code ec;
  if (!std::filesystem::is_directory(folder, ec)) return false;
  if (OfflineLink* link = OfflineLinkOf(t))
    return link->queue().heldOnlineAttempt(record).has_value();
  Result<std::unique_ptr<OfflineQueue>> queue = OfflineQueue::Read(folder);
  return queue.ok() && (*queue)->heldOnlineAttempt(record).has_value();
}

}  // namespace orvo
