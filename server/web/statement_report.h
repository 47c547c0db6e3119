// A customer's account over a period: the opening balance, each sale on account, refund to the
// account, payment and correction in order with the running balance, and the closing balance.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/status.h"
#include "shop/shop_rows.h"
#include "store/connection.h"

namespace orvo::web {

struct AccountEntry {
  std::string at;         // server time, UTC
  std::string what;       // "Sale on account", "Refund to the account", "Payment (cash)", ...
  std::string reference;  // the transaction's number; empty for a payment or correction
  std::string detail;     // a payment's note or a correction's reason, and who made it
  double amount = 0;      // what it did to the balance
  double balanceBefore = 0, balanceAfter = 0;  // as stored with it
  double running = 0;                          // the statement's running balance after it
  bool movesAccount = true;  // false: a sale or refund of the customer's paid otherwise
};

struct AccountStatement {
  CustomerRow customer;
  std::string fromDay, toDay;  // local days, both included
  double opening = 0, closing = 0;
  double charges = 0, credits = 0;  // what raised and what lowered the balance (both >= 0)
  std::vector<AccountEntry> entries;
  bool endsNow = false;      // the period runs to today
  double storedBalance = 0;  // the customer's balance now
};

// The local date and time of a UTC time "yyyy-mm-ddThh:mm:ssZ": "yyyy-mm-dd hh:mm"; the text
// itself when it is not one.
std::string LocalTimeText(const std::string& utc);

// The statement of local days `fromDay`..`toDay` ("yyyy-mm-dd"). The opening balance is the
// balance the history stored after its last entry before the period (else the one before its
// first entry, else the customer's balance now). NotFound: no such customer; Invalid: a bad
// period, with the reason.
Result<AccountStatement> BuildStatement(Connection& c, std::int64_t customer,
                                        const std::string& fromDay, const std::string& toDay);

// The newest `limit` entries of the customer's balance history, newest first (sales and refunds
// not on the account too, with no balance: they show what the customer bought).
Result<std::vector<AccountEntry>> RecentAccountHistory(Connection& c, std::int64_t customer,
                                                       int limit);

}  // namespace orvo::web
