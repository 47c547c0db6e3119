// Payments on a customer's account and corrections of its balance, made in the back office:
// the rows of the balance history beside the sales and refunds that moved it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/status.h"
#include "store/connection.h"

namespace orvo {

inline constexpr char kAccountPayment[] = "payment";
inline constexpr char kAccountCorrection[] = "correction";

struct AccountPaymentRow {
  std::int64_t id = 0;
  std::int64_t customer = 0;
  std::string at;     // server time, UTC, "yyyy-mm-ddThh:mm:ssZ"
  std::string kind;   // kAccountPayment or kAccountCorrection
  std::string form;   // a payment's "cash", "cheque" or "card"; empty for a correction
  double amount = 0;  // what it did to the balance: a payment lowers it (negative here)
  double balanceBefore = 0, balanceAfter = 0;
  std::string note;  // the payment's note or the correction's reason (UTF-8)
  std::string user;  // the back-office user who made it
};

// The forms a customer pays an account with, as stored.
bool IsAccountPaymentForm(std::string_view form);

// The largest amount of one payment or correction, and of a balance: what a money field holds.
inline constexpr std::int64_t kMaxAccountCents = 9999999999;

// An amount as people type it ("12.50", "12.5", "12", "-3.00" where `signedAllowed`), in whole
// cents; otherwise `cents` stays unset and the reason is returned, to follow "The amount "
// ("has more than two decimals", ...).
std::string ParseAmountCents(std::string_view text, bool signedAllowed, std::int64_t& cents);

// What the back office asks: a payment of `cents` (> 0) that lowers the balance, or a
// correction by `cents` (either sign, not 0) with a reason.
struct AccountPosting {
  std::int64_t customer = 0;
  std::string kind;
  std::string form;
  std::int64_t cents = 0;
  std::string note;
  std::string user;
  std::string at;
  // A payment's local time as the customer's last payment keeps it ("hh:mmdd/mm/yyyy", the
  // tills' stamp); a correction leaves the last payment alone.
  std::string stamp;
};

// Checks the posting and, inside the caller's transaction, moves the customer's balance and
// adds its row. A posting that cannot be made (no such customer, an amount of 0 or over the
// limit, an unknown form, a correction without a reason, a balance that would pass the limit)
// is refused (Status::Refused, its reason for the page) with nothing written.
Result<AccountPaymentRow> PostAccountPayment(Connection& c, const AccountPosting& p);

// The change log's words for a stored posting.
std::string DescribeAccountPayment(const AccountPaymentRow& row);

// The customer's payments and corrections with `fromUtc` <= at < `toUtc` (an empty bound is
// open), oldest first.
Result<std::vector<AccountPaymentRow>> AccountPaymentsOf(Connection& c, std::int64_t customer,
                                                         const std::string& fromUtc = {},
                                                         const std::string& toUtc = {});

}  // namespace orvo
