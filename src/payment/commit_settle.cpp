// The answer of operation 9 or 10 applied once, and the settling of pending.dat.
#include "payment/commit_settle.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "payment/commit_path.h"
#include "payment/offline_commit.h"
#include "platform/base/number_text.h"
#include "platform/system/work_files.h"
#include "platform/ui/ui.h"
#include "serverlink/config_file.h"
#include "serverlink/operations.h"
#include "serverlink/record_text.h"
#include "serverlink/remote_call.h"
#include "serverlink/server_api.h"
#include "serverlink/terminal.h"
#include "tillaccounts/activity_log.h"
#include "tillaccounts/till_figures.h"

namespace orvo {
namespace {

constexpr char kSettledCaption[] = "Transaction settled";
constexpr char kPendingCaption[] = "Transaction pending";
constexpr char kProblem[] = "Problem";

std::filesystem::path PendingFile(const Terminal& t) { return t.sys.file(kPendingCommitFile); }

bool IsRefund(const PendingCommit& p) { return p.kind == PendingKind::kRefund; }

// Clerks are numbered from 1 and the array from 0, so clerk 1 reads operatorNames[0]. Clerk 0 or
// one above kOperators gives an empty name instead of a read outside the array.
std::string OperatorName(const ParametersRecord& live, std::int32_t clerk) {
  if (clerk < 1 || clerk > ParametersRecord::kOperators) return {};
  return ReadText(live.operatorNames[clerk - 1]);
}

}  // namespace

// Adds to the `c` it is given and to nothing else, so it must run once per commit. ApplyAnswer and
// the offline Keep call it on a copy of the till's counters and store the result, which lets a
// resumed commit set the figures again without adding twice.
void CountCommit(const PendingCommit& p, TillCounters& c) {
  const TransactionRecord& b = p.record;
  if (IsRefund(p)) {
    CountRefund(c, static_cast<RefundForm>(b.refundForm), b.grandTotal);
    return;
  }
  c[TillCounters::kCashSales] += b.paidCash;
  c[TillCounters::kChequeSales] += b.paidCheque;
  // EFT and other payments share one counter; both are widened to double before they are added.
  c[TillCounters::kEftSales] += static_cast<double>(b.paidEft) + static_cast<double>(b.paidOther);
}

// The number is text because an offline sale logs under a till name and number, not a server
// number. Only the credit branch turns it back into an integer, and offline commits never get
// there: they are rebuilt as a plain sale or a refund.
void LogCommit(Terminal& t, const PendingCommit& p, std::string_view number) {
  const TransactionRecord& b = p.record;
  const std::string op = OperatorName(t.live, b.clerk);
  const std::string customerName = ReadText(b.customerName);
  const LoggedCustomer who{b.customerNumber, customerName};
  const std::string type = ReadText(b.paymentType);
  switch (p.kind) {
    case PendingKind::kRefund:
      (void)LogRefund(t.sys, number, b.grandTotal, b.clerk, op, b.lineCount(),
                      static_cast<RefundForm>(b.refundForm), who);
      return;
    case PendingKind::kAccountSale:
      // An account sale with a customer is logged only when its payment type is exactly "Credit";
      // otherwise it returns without an entry. Without a customer it falls through and is logged
      // as an ordinary sale.
      if (b.customerNumber != 0) {
        if (type == "Credit")
          (void)LogAccountSale(t.sys, std::strtoll(std::string(number).c_str(), nullptr, 10),
                               b.grandTotal, b.clerk, op, b.lineCount(), "Credit", who);
        return;
      }
      [[fallthrough]];
    case PendingKind::kSale: {
      const int n = b.lineCount();
      // Sized for all lines before the loop, so the strings do not move while `lines` is filled
      // from them.
      std::vector<std::string> descriptions(static_cast<std::size_t>(n));
      std::vector<SaleLogLine> lines;
      for (int i = 0; i < n; ++i) {
        descriptions[static_cast<std::size_t>(i)] = ReadText(b.descriptions[i]);
        lines.push_back({b.itemNumbers[i], descriptions[static_cast<std::size_t>(i)]});
      }
      (void)LogSale(t.sys, number, lines, b.grandTotal, b.clerk, op, type,
                    b.customerNumber != 0 ? &who : nullptr);
      return;
    }
  }
}

// A size that cannot be read also counts as 0. FinishAnswered then finds nothing longer than the
// kept size and leaves the log uncut.
std::uint64_t LogSize(const Terminal& t) {
  Result<std::uint64_t> size = FileSize(t.sys.file(kLogFile));
  return size.ok() ? *size : 0;
}

namespace {

// From the kept answer on: each step can be done again with the same result. The log is cut
// back to its size before the entry (a crash may have left the entry, or part of it), the
// counters are set to the values fixed with the answer, not added to again.
void FinishAnswered(Terminal& t, PendingCommit& p) {
  PendingAnswer& a = *p.answer;
  const std::int32_t number = a.r - 21;
  const std::filesystem::path log = t.sys.file(kLogFile);
  std::error_code ec;
  // With a kept size of 5000 and a log of 5180 bytes, the last 180 go before the entry is written
  // again, so it stands there once. On a first pass the sizes are equal and nothing is cut.
  if (LogSize(t) > a.logSize) std::filesystem::resize_file(log, a.logSize, ec);
  LogCommit(t, p, CFormat("%d", static_cast<int>(number)));
  (void)SyncFile(log);

  // A commit answered on another day than the counters now hold belongs to that day's
  // figures, which are gone: today's stay as they are.
  if (a.counterDay == t.live.tillCounterDay) t.counters = a.counters;
  // An answer r of 1045 means the commit is stored as 1024 and the next one is 1025.
  t.live.nextTransactionNumber = a.r - 20;
  (void)KeepCommitFigures(t, a.r - 20);

  // Must stay the last step on disk. While pending.dat is there with its answer, the next settling
  // repeats the steps above; removed earlier, a stop in between would lose the log entry or the
  // counters.
  if (!RemovePendingCommit(PendingFile(t)).ok())
    t.sys.ui->messageBox(Owner::kNone, "pending.dat could not be removed.", kProblem);
  t.pendingOfThisRun = false;
}

const char* KindWord(const PendingCommit& p) { return IsRefund(p) ? "Refund" : "Sale"; }

}  // namespace

// The flag is set only once the file is written, since it vouches that pending.dat holds an
// attempt of this run. On false SendBasket returns before the call, with the Basket untouched.
bool KeepPendingCommit(Terminal& t, const PendingCommit& p) {
  if (WritePendingCommit(PendingFile(t), p).ok()) {
    t.pendingOfThisRun = true;
    return true;
  }
  t.sys.ui->messageBox(Owner::kMainWindow,
                       "pending.dat could not be written: nothing was sent to the server.",
                       kProblem);
  return false;
}

std::int32_t ApplyAnswer(Terminal& t, PendingCommit& p, std::int32_t r) {
  // A refusal changes neither counters, log nor next number; only the pending commit ends. The 0
  // returned is what callers test for, as an accepted r is at least 20.
  if (r < kAcceptedFrom) {
    if (!RemovePendingCommit(PendingFile(t)).ok())
      t.sys.ui->messageBox(Owner::kNone, "pending.dat could not be removed.", kProblem);
    t.pendingOfThisRun = false;
    return 0;
  }
  PendingAnswer a;
  a.r = r;
  a.counterDay = t.live.tillCounterDay;
  // The counters are copied and the commit is counted into the copy. The till's own figures change
  // only in FinishAnswered, after the answer has been written to pending.dat.
  a.counters = t.counters;
  CountCommit(p, a.counters);
  // Must be measured before the entry is written, as FinishAnswered cuts the log back to this
  // size.
  a.logSize = LogSize(t);
  p.answer = a;
  // The server's number replaces the proposed one in the record; a caller that still needs the
  // proposed number has to save it first.
  p.record.number = r - 21;
  // Not kept: the steps below still run, and a restart sends the record again for the
  // same answer (a replay).
  (void)WritePendingCommit(PendingFile(t), p);
  FinishAnswered(t, p);
  return r;
}

namespace {

// Sale and account sale count as the same kind here; only refund against non-refund matters.
// Payment type and amounts paid are not compared, so a basket first paid in cash and then by
// cheque is still a retry. A commit with a kept answer never matches, because it needs finishing,
// not sending.
bool SameAttempt(const PendingCommit& p, const TransactionRecord& b, PendingKind kind) {
  const TransactionRecord& a = p.record;
  if (IsRefund(p) != (kind == PendingKind::kRefund) || p.answer) return false;
  if (a.number != b.number || a.customerNumber != b.customerNumber || a.count != b.count ||
      a.grandTotal != b.grandTotal || ReadText(a.note) != ReadText(b.note))
    return false;
  for (int i = 0; i < b.lineCount(); ++i)
    if (a.itemNumbers[i] != b.itemNumbers[i] || a.lineTotal[i] != b.lineTotal[i]) return false;
  return true;
}

// The attempt of this run in pending.dat that paying the Basket now repeats.
std::optional<PendingCommit> RetriedAttempt(const Terminal& t, PendingKind kind) {
  // After a restart the flag is not set by reading the file, so a commit left by an earlier run is
  // settled on its own even if the Basket looks the same. A file that cannot be read is no retry
  // either, which leaves it to SettlePendingCommit.
  if (!t.pendingOfThisRun) return std::nullopt;
  Result<std::optional<PendingCommit>> got = ReadPendingCommit(PendingFile(t));
  if (!got.ok() || !got->has_value() || !SameAttempt(**got, t.basket, kind)) return std::nullopt;
  return std::move(**got);
}

}  // namespace

bool PendingIsBasketRetry(const Terminal& t, PendingKind kind) {
  return RetriedAttempt(t, kind).has_value();
}

std::optional<double> BalanceBeforeFirstAttempt(const Terminal& t, PendingKind kind) {
  const std::optional<PendingCommit> p = RetriedAttempt(t, kind);
  // The kept balance is of use only for the customer now loaded at the till; for another one there
  // is no answer.
  if (!p || p->record.customerNumber != t.customer.number) return std::nullopt;
  return static_cast<double>(p->record.balanceBefore);
}

// Tries the cases in order: unreadable file, no commit, already in the offline queue, answer kept,
// and last a commit without an answer, the only one that needs the server. The Basket is never
// touched; after kDone, SendBasket gives it the next number itself.
Settled SettlePendingCommit(Terminal& t, bool call) {
  Ui& ui = *t.sys.ui;
  Result<std::optional<PendingCommit>> got = ReadPendingCommit(PendingFile(t));
  if (!got.ok()) {
    // Kept aside for the shop to look at; a damaged file must not block every sale.
    const std::filesystem::path aside = t.sys.file("pending.damaged");
    (void)RenameFile(PendingFile(t), aside);
    ui.messageBox(Owner::kNone,
                  got.status().message() +
                      "\nIt was kept as pending.damaged: check the server's transactions.",
                  kProblem);
    return Settled::kNothing;
  }
  if (!got->has_value()) return Settled::kNothing;
  PendingCommit p = std::move(**got);
  // Kept offline already, with its counting and log entry: only the file is left over.
  if (!p.answer && PendingHeldOffline(t, p.record)) {
    if (!RemovePendingCommit(PendingFile(t)).ok())
      ui.messageBox(Owner::kNone, "pending.dat could not be removed.", kProblem);
    t.pendingOfThisRun = false;
    return Settled::kNothing;
  }
  const double total = p.record.grandTotal;
  // Saved now because ApplyAnswer overwrites the record's number. If 1024 was proposed and r is
  // 1046, the cashier reads that sale 1024 is stored as number 1025.
  const std::int32_t proposed = static_cast<std::int32_t>(p.record.number);

  if (p.answer) {
    FinishAnswered(t, p);
    ui.messageBox(Owner::kNone,
                  CFormat("%s %d, %s, is stored by the server.", KindWord(p),
                          static_cast<int>(p.answer->r - 21), FormatMoney(total).c_str()),
                  kSettledCaption);
    return Settled::kDone;
  }
  const std::string what = CFormat("%s %d, %s, sent without an answer,", KindWord(p),
                                   static_cast<int>(proposed), FormatMoney(total).c_str());
  if (!call) {
    ui.messageBox(Owner::kNone, what + " will be settled with the server as soon as it is reached.",
                  kPendingCaption);
    return Settled::kWaiting;
  }

  std::int32_t r = 0;
  // The kept record is sent, not the Basket, which may already hold another sale.
  TransactionRecord& b = p.record;
  const bool refund = IsRefund(p);
  const Status s = RemoteCall(
      ui, refund ? Op::kCommitRefund : Op::kCommitSale, CallFailure::kNetworkError,
      [&] { return refund ? t.sys.server->commitRefund(b, r) : t.sys.server->commitSale(b, r); });
  if (!s.ok()) {
    ui.messageBox(Owner::kNone,
                  what + " is still pending: it will be sent again when the server is reached.",
                  kPendingCaption);
    return Settled::kWaiting;
  }
  // A refusal also counts as settled: pending.dat is gone and nothing is left to send. Unlike in
  // SendBasket, the Basket stays, as the refusal concerns the earlier commit.
  if (ApplyAnswer(t, p, r) == 0) {
    ui.messageBox(Owner::kNone,
                  what + " was refused by the server (" +
                      (refund ? RefundRefusalText(r) : RefusalText(r)) + "): it is not stored.",
                  kSettledCaption);
    return Settled::kDone;
  }
  ui.messageBox(Owner::kNone,
                what + CFormat(" is stored by the server as number %d.", static_cast<int>(r - 21)),
                kSettledCaption);
  return Settled::kDone;
}

}  // namespace orvo
