// Committed sales and refunds with their lines.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "shop/shop_rows.h"
#include "store/connection.h"

namespace orvo {

// The number the next transaction gets: one above the highest stored (gap-free), or the
// counter "first_transaction" while the table is empty.
Result<std::int64_t> NextTransactionNumber(Connection& c);
// How a sale or refund was paid: what a retry may change.
struct PaymentFields {
  std::string type;
  double cash = 0, eft = 0, eftOther = 0, cheque = 0;
  int repaymentForm = 0;
  bool operator==(const PaymentFields&) const = default;
};

// What the replay rule compares of a till's newest sale or refund.
struct TillNewest {
  std::int64_t number = 0;
  bool refund = false;
  std::int64_t proposedNumber = 0;
  std::string fingerprint;
  std::int64_t storedMs = 0;
  std::int64_t customer = 0;
  double grandTotal = 0;
  PaymentFields payment;
  int itemsFaulty = 0;
  double balanceAfter = 0;
  std::int64_t replays = 0;
};

// The columns of a TillNewest in the order ReadTillNewest takes them, each after `p` (a
// string literal: "" or a table's alias such as "t.").
#define ORVO_TILL_NEWEST_COLUMNS(p)                                                                \
  p "number, " p "kind, " p "proposed_number, " p "fingerprint, " p "stored_ms, " p "customer, " p \
    "grand_total, " p "payment_type, " p "paid_cash, " p "paid_eft, " p "paid_eft_other, " p       \
    "paid_cheque, " p "repayment_form, " p "items_faulty, " p "balance_after, " p "replays"
// A TillNewest from the first sixteen columns of the current row.
TillNewest ReadTillNewest(const Statement& q);

// The newest sale or refund stored for `till` (an enrolled till's name or a computer name).
Result<std::optional<TillNewest>> NewestOfTill(Connection& c, const std::string& till,
                                               bool enrolled);
// Counts a replay of transaction `number` at `at`; with `payment`, the retry's payment fields
// and the balance they leave replace the stored ones.
Status RecordReplay(Connection& c, std::int64_t number, const std::string& at,
                    const PaymentFields* payment, double balanceAfter);
Status InsertTransaction(Connection& c, const TransactionRow& t, const std::string& fingerprint);
// Moves item_stock by the lines of every transaction numbered above `through`.
Status AddStockOfTransactionsAfter(Connection& c, std::int64_t through);
// Newest first; `limit` 0 = all.
Result<std::vector<TransactionRow>> RecentTransactions(Connection& c, int limit, bool withLines);
// Committed at or after `fromUtc` and before `toUtc` (ISO 8601 UTC texts), in number order.
Result<std::vector<TransactionRow>> TransactionsBetween(Connection& c, const std::string& fromUtc,
                                                        const std::string& toUtc, bool withLines);
// The newest `limit` transactions of a customer, newest first, without lines.
Result<std::vector<TransactionRow>> CustomerTransactions(Connection& c, std::int64_t customer,
                                                         int limit);

}  // namespace orvo
