// Forwarded sales: stored once each under the till's offline number, whatever their stock and
// the items' prices now, dated when they were sold.
#include "service/forwarded_sales.h"

#include <ctime>
#include <map>

#include "platform/base/number_text.h"
#include "service/commit_checks.h"
#include "service/record_convert.h"
#include "service/shop_server.h"
#include "shop/account_effect.h"
#include "shop/offline_sales.h"
#include "shop/till_attempts.h"
#include "shop/transaction_store.h"

namespace orvo {

std::optional<std::string> UtcSecondsText(std::int64_t seconds) {
  // 253402300800 is 10000-01-01.
  if (seconds < 0 || seconds >= 253402300800) return std::nullopt;
  const auto t = static_cast<std::time_t>(seconds);
  std::tm tm{};
  if (!gmtime_r(&t, &tm)) return std::nullopt;
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return std::string(buf);
}

std::optional<std::int32_t> RefusalOfForward(const ForwardedSale& rec, const TransactionRow& t) {
  // What the till says is still waiting is only shown, never a reason to refuse the sale.
  const std::int32_t refund = rec.refund, offline = rec.offlineNumber, sent = rec.sentOnline;
  const std::int64_t soldAt = rec.soldAt;
  if ((refund != 0 && refund != 1) || offline < 1 || (sent != 0 && sent != 1) || soldAt <= 0 ||
      !UtcSecondsText(soldAt))
    return answer::kInvalid;
  if (refund) {
    if (t.paymentType != "Refund" || t.repaymentForm < 0 || t.repaymentForm > 3 ||
        t.itemsFaulty < 0 || t.itemsFaulty > 1)
      return answer::kRefundInvalidType;
    if (t.customer != 0 || MovesAccount(true, t.paymentType, t.repaymentForm))
      return answer::kRefundInvalidCustomer;
  } else if (t.customer != 0 || MovesAccount(false, t.paymentType, t.repaymentForm)) {
    return answer::kSaleInvalidCustomer;
  }
  return std::nullopt;
}

namespace {

// What the writer's job found, for the log once its batch is durable.
struct ForwardOutcome {
  enum class Kind { kStored, kRepeat, kStoredOnline, kNumberTaken } kind = Kind::kStored;
  std::int64_t taken = 0;         // kNumberTaken: the sale stored under the offline number
  std::int64_t shortItems = 0;    // items the sale took below zero stock
  std::int64_t unknownItems = 0;  // lines of items the shop does not have (stock not moved)
};

// A repeat answered with the stored number, counted as a replay with its payment unchanged.
Result<CommitQueue::Answer> AnswerRepeat(Connection& c, const TillNewest& n, const std::string& now,
                                         journal::Journal* journal) {
  if (Status s = RecordReplay(c, n.number, now, nullptr, n.balanceAfter); !s.ok()) return s;
  if (journal) {
    if (Status s = journal->appendReplay(c, n.number, n.payment); !s.ok()) return s;
  }
  return CommitQueue::Answer{n.number + answer::kNumberOffset};
}

}  // namespace

std::int32_t ShopServer::forwardSale(const ForwardedSale& rec, const CallOrigin& from) {
  const bool refund = rec.refund == 1;
  auto t = std::make_shared<TransactionRow>();
  std::optional<std::int32_t> refused;
  if (!PlausibleTransaction(rec.transaction) || !FromTransactionRecord(rec.transaction, refund, *t))
    refused = answer::kInvalid;
  else
    refused = RefusalOfForward(rec, *t);
  t->enrolled = !from.tillName.empty();
  t->till = t->enrolled ? std::string(from.tillName) : t->computer;
  const std::int32_t offlineNumber = rec.offlineNumber;
  if (refused) {
    // Nothing the till can send again changes this: said once here, kept by the till.
    log(std::string(refund ? "forwarded refund" : "forwarded sale") + " of " +
        (t->enrolled ? "till " : "computer ") + t->till + " (offline number " +
        std::to_string(offlineNumber) + ") refused with code " + std::to_string(*refused));
    return *refused;
  }
  t->peerAddress = std::string(PeerAddress(from.peer));
  const std::optional<TotalsMismatch> mismatch = CheckTotals(rec.transaction);
  t->inconsistent = mismatch.has_value();
  const OfflineSaleKey key{t->till, t->enrolled, rec.offlineNumber};
  const std::string soldAt = *UtcSecondsText(rec.soldAt);
  const bool sentOnline = rec.sentOnline == 1;
  const std::int64_t waiting = rec.waitingAfter < 0 ? 0 : rec.waitingAfter;
  const std::int64_t oldest =
      waiting == 0 || !UtcSecondsText(rec.oldestWaiting) ? 0 : std::int64_t{rec.oldestWaiting};
  const std::string fingerprint = TransactionFingerprint(rec.transaction);
  const std::int64_t now = nowMs();
  const std::string nowText = UtcSecondsText(now / 1000).value_or(soldAt);
  auto outcome = std::make_shared<ForwardOutcome>();

  const std::int64_t r = write(
      refund ? "forwarded refund" : "forwarded sale",
      [t, key, soldAt, sentOnline, waiting, oldest, fingerprint, now, nowText, refund, outcome,
       journal = journal_.get()](Connection& c, BatchStock& stock) -> Result<CommitQueue::Answer> {
        *outcome = ForwardOutcome{};
        if (Status s = TellWaiting(c, key, waiting, oldest, nowText); !s.ok()) return s;
        // Read under the shop's write lock: a repeat is answered, never stored again.
        auto stored = ForwardedUnder(c, key);
        if (!stored.ok()) return stored.status();
        if (*stored) {
          const TillNewest& n = **stored;
          // Another sale under a number the till has used (its queue was lost and numbered
          // again): refused, so that the till keeps it, rather than taken for a repeat.
          if (n.refund != refund || n.proposedNumber != t->proposedNumber ||
              n.fingerprint != fingerprint) {
            outcome->kind = ForwardOutcome::Kind::kNumberTaken;
            outcome->taken = n.number;
            return CommitQueue::Answer{answer::kForwardNumberTaken};
          }
          outcome->kind = ForwardOutcome::Kind::kRepeat;
          return AnswerRepeat(c, n, nowText, journal);
        }
        if (sentOnline) {
          // The online commit of this very record may have been stored with its answer lost:
          // however long ago, it is this sale.
          auto attempt =
              AttemptOfTill(c, key.till, key.enrolled, refund, t->proposedNumber, fingerprint);
          if (!attempt.ok()) return attempt.status();
          if (*attempt) {
            outcome->kind = ForwardOutcome::Kind::kStoredOnline;
            return AnswerRepeat(c, (*attempt)->stored, nowText, journal);
          }
        }
        std::map<std::int64_t, std::int64_t> units;
        for (const TransactionLineRow& line : t->lines) ++units[line.item];
        std::vector<std::int64_t> items;
        for (const auto& [item, n] : units) items.push_back(item);
        if (Status s = stock.load(c, items); !s.ok()) return s;
        std::map<std::int64_t, std::int64_t> known;  // item -> its stock now
        for (const auto& [item, n] : units) {
          auto have = stock.stock(c, item);
          if (!have.ok()) return have.status();
          if (*have)
            known[item] = **have;
          else
            ++outcome->unknownItems;
        }
        auto number = NextTransactionNumber(c);
        if (!number.ok()) return number.status();
        if (*number > INT32_MAX - answer::kNumberOffset)
          return CommitQueue::Answer{refund ? answer::kRefundFileError : answer::kSaleFileError};
        t->number = *number;
        // Dated when it was sold: the reports count it on that day.
        t->committedAt = soldAt;
        t->storedMs = now;
        t->balanceBefore = 0;
        t->balanceAfter = 0;
        if (Status s = InsertTransaction(c, *t, fingerprint); !s.ok()) return s;
        if (Status s = InsertOfflineSale(c, t->number, key, soldAt, nowText); !s.ok()) return s;
        if (journal) {
          if (Status s = journal->appendTransaction(c, *t); !s.ok()) return s;
        }
        // The goods have left the shop: the stock goes below zero if it must.
        if (!refund || t->itemsFaulty == 0) {
          for (const auto& [item, have] : known) {
            const std::int64_t n = units[item];
            if (!refund && have - n < 0) ++outcome->shortItems;
            stock.move(item, refund ? n : -n);
          }
        }
        return CommitQueue::Answer{t->number + answer::kNumberOffset};
      },
      answer::kForwardNotStored);
  if (options_.log && r != answer::kForwardNotStored) {
    const std::string head = std::string(refund ? "forwarded refund" : "forwarded sale") + " of " +
                             (key.enrolled ? "till " : "computer ") + key.till +
                             " (offline number " + std::to_string(key.offlineNumber) + ", sold " +
                             soldAt + ")";
    if (outcome->kind == ForwardOutcome::Kind::kNumberTaken && r == answer::kForwardNumberTaken) {
      log(head + " refused with code " + std::to_string(r) + ": the offline number is sale " +
          std::to_string(outcome->taken) + "'s, whose contents differ");
    } else if (r < answer::kNumberOffset) {
      log(head + " refused with code " + std::to_string(r));
    } else {
      const std::string number = std::to_string(r - answer::kNumberOffset);
      switch (outcome->kind) {
        case ForwardOutcome::Kind::kRepeat:
          log(head + " answered as a replay: already stored as number " + number);
          break;
        case ForwardOutcome::Kind::kStoredOnline:
          log(head + " answered as a replay: its online commit was stored as number " + number);
          break;
        case ForwardOutcome::Kind::kStored:
          log(head + " stored as number " + number +
              (outcome->shortItems
                   ? "; " + std::to_string(outcome->shortItems) + " item(s) now below zero stock"
                   : std::string()) +
              (mismatch ? "; marked inconsistent: its " + std::string(mismatch->figure) + " is " +
                              FormatMoney(mismatch->stated) + " but its lines give " +
                              FormatMoney(mismatch->fromLines)
                        : std::string()) +
              (outcome->unknownItems ? "; " + std::to_string(outcome->unknownItems) +
                                           " item(s) the shop does not have: stock not moved"
                                     : std::string()));
          break;
        case ForwardOutcome::Kind::kNumberTaken:  // refused above: never a number
          break;
      }
    }
  }
  return static_cast<std::int32_t>(r);
}

}  // namespace orvo
