// The account_payments table and the rules of a posting: the balance is kept in whole cents.
#include "shop/account_payments.h"

#include <cmath>

#include "platform/base/cp1252.h"
#include "platform/base/number_text.h"
#include "shop/customer_store.h"

namespace orvo {
namespace {

constexpr std::size_t kMaxNoteCharacters = 80;

// Rounds instead of truncating, because a binary double seldom holds cents exactly: 0.29 * 100
// comes out just below 29, and a plain cast would make it 28.
std::int64_t Cents(double amount) { return std::llround(amount * 100.0); }
double FromCents(std::int64_t cents) { return static_cast<double>(cents) / 100.0; }

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// "" when the note can be stored: Windows-1252 letters (the tills' texts), no control
// characters, not too long.
std::string CheckNote(const std::string& note) {
  auto ansi = Utf8ToCp1252Strict(note);
  if (!ansi) return "has a character the shop's texts cannot hold";
  // The unsigned type matters: as a signed char, an accented letter (0x80 and up) would be
  // negative and pass for a control character.
  for (unsigned char ch : *ansi)
    if (ch < 0x20 || ch == 0x7f) return "must be one line of text";
  // Measured on the Windows-1252 text, where each character is one byte; in UTF-8 an "é" would
  // count twice.
  if (ansi->size() > kMaxNoteCharacters)
    return "is longer than " + std::to_string(kMaxNoteCharacters) + " characters";
  return {};
}

}  // namespace

bool IsAccountPaymentForm(std::string_view form) {
  return form == "cash" || form == "cheque" || form == "card";
}

// Collects the digits before and after the point as integers, so no floating point touches the
// amount. "-3.00" gives whole 3 and fraction 0, hence -300. `cents` is written only after every
// check has passed.
std::string ParseAmountCents(std::string_view text, bool signedAllowed, std::int64_t& cents) {
  std::string_view s = Trimmed(text);
  if (s.empty()) return "is empty: type an amount such as 12.50";
  bool negative = false;
  if (s.front() == '-' || s.front() == '+') {
    if (!signedAllowed)
      return s.front() == '-' ? "must not be negative" : "must be a number such as 12.50";
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  std::int64_t whole = 0, fraction = 0;
  int wholeDigits = 0, decimals = 0;
  bool point = false;
  for (char ch : s) {
    if (ch == '.' && !point) {
      point = true;
    } else if (ch == ',') {
      // A comma gets its own message, since it could mean either a decimal sign or a thousands
      // separator.
      return "has a comma: use a point for the cents and no thousands separators, as in 1250.50";
    } else if (ch < '0' || ch > '9') {
      // A second point also ends up here, because the first branch takes only one.
      return "must be a number such as 12.50";
    } else if (point) {
      if (++decimals > 2) return "has more than two decimals";
      fraction = fraction * 10 + (ch - '0');
    } else {
      // Ten digits keep whole * 100 + fraction far inside 64 bits, so the limit below is checked
      // on a value that cannot have overflowed. Leading zeros count as digits too.
      if (++wholeDigits > 10) return "is too large";
      whole = whole * 10 + (ch - '0');
    }
  }
  // Catches a lone "." or "-". Digits on one side are enough: ".5" is 50 cents and "12." is 1200.
  if (wholeDigits == 0 && decimals == 0) return "must be a number such as 12.50";
  // A single decimal means tenths: "12.5" has fraction 5, which becomes 50, so the value is 1250.
  if (decimals == 1) fraction *= 10;
  std::int64_t value = whole * 100 + fraction;
  if (value > kMaxAccountCents)
    return "is too large (at most " + FormatMoney(FromCents(kMaxAccountCents)) + ")";
  if (value == 0) return "must not be zero";
  cents = negative ? -value : value;
  return {};
}

// Every refusal comes before the first write. If the INSERT fails after the UPDATE, the balance
// has already changed inside the transaction, so the caller must roll back on any error.
Result<AccountPaymentRow> PostAccountPayment(Connection& c, const AccountPosting& p) {
  const bool payment = p.kind == kAccountPayment;
  if (!payment && p.kind != kAccountCorrection)
    return Status::Refused("not a payment or a correction");
  if (payment && !IsAccountPaymentForm(p.form))
    return Status::Refused("A payment is made in cash, by cheque or by card.");
  if (p.cents == 0) return Status::Refused("The amount must not be zero.");
  if (payment && p.cents < 0) return Status::Refused("A payment must not be negative.");
  if (p.cents > kMaxAccountCents || p.cents < -kMaxAccountCents)
    return Status::Refused("The amount is too large (at most " +
                           FormatMoney(FromCents(kMaxAccountCents)) + ").");
  // Trimmed before the test, so a reason of blanks alone counts as none.
  const std::string note(Trimmed(p.note));
  if (!payment && note.empty()) return Status::Refused("A correction needs its reason.");
  if (std::string why = CheckNote(note); !why.empty())
    return Status::Refused(std::string(payment ? "The note " : "The reason ") + why + ".");
  auto stored = CustomerByNumber(c, p.customer);
  if (!stored.ok()) return stored.status();
  if (!*stored) return Status::Refused("There is no customer " + std::to_string(p.customer) + ".");
  // The new balance is computed here and stored as an absolute value, so no other writer may
  // change the customer between this read and the UPDATE. From 50.00, a payment of 2000 cents
  // leaves 30.00; a correction of -500 leaves 45.00.
  const std::int64_t before = Cents((*stored)->balance);
  const std::int64_t after = payment ? before - p.cents : before + p.cents;
  if (after > kMaxAccountCents || after < -kMaxAccountCents)
    return Status::Refused("The balance would become " + FormatMoney(FromCents(after)) +
                           ", more than an account holds.");
  AccountPaymentRow row;
  row.customer = p.customer;
  row.at = p.at;
  row.kind = p.kind;
  row.form = payment ? p.form : "";
  // Signed as the change of the balance, so balanceBefore + amount gives balanceAfter for both
  // kinds.
  row.amount = FromCents(payment ? -p.cents : p.cents);
  row.balanceBefore = FromCents(before);
  row.balanceAfter = FromCents(after);
  row.note = note;
  row.user = p.user;
  // An empty ?3 keeps the stored last_payment; that is how a correction leaves it alone.
  auto update = c.stmt(
      "UPDATE customers SET balance = ?2, last_payment = CASE WHEN ?3 = '' THEN last_payment "
      "ELSE ?3 END WHERE number = ?1");
  if (!update.ok()) return update.status();
  (*update)->bind(1, row.customer).bind(2, row.balanceAfter).bind(3, payment ? p.stamp : "");
  if (Status s = (*update)->run(); !s.ok()) return s;
  // "user" quoted: PostgreSQL reads a bare user as the session's role.
  auto insert = c.stmt(
      "INSERT INTO account_payments(customer, at, kind, form, amount, balance_before, "
      "balance_after, note, \"user\") VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)");
  if (!insert.ok()) return insert.status();
  (*insert)->bind(1, row.customer).bind(2, row.at).bind(3, row.kind).bind(4, row.form);
  (*insert)->bind(5, row.amount).bind(6, row.balanceBefore).bind(7, row.balanceAfter);
  (*insert)->bind(8, row.note).bind(9, row.user);
  if (Status s = (*insert)->run(); !s.ok()) return s;
  // The row's id is still 0, as the number given by the table is not read back.
  return row;
}

std::string DescribeAccountPayment(const AccountPaymentRow& row) {
  const std::string who = "customer " + std::to_string(row.customer);
  const std::string balance =
      ": balance " + FormatMoney(row.balanceBefore) + " -> " + FormatMoney(row.balanceAfter);
  // A payment's amount is stored negative, so it is negated to read as the sum taken.
  if (row.kind == kAccountPayment)
    return "took a payment of " + FormatMoney(-row.amount) + " (" + row.form + ") from " + who +
           balance + (row.note.empty() ? "" : " (note: " + row.note + ")");
  return "corrected the balance of " + who + " by " + (row.amount > 0 ? "+" : "") +
         FormatMoney(row.amount) + balance + " (reason: " + row.note + ")";
}

Result<std::vector<AccountPaymentRow>> AccountPaymentsOf(Connection& c, std::int64_t customer,
                                                         const std::string& fromUtc,
                                                         const std::string& toUtc) {
  // `at` is compared as text, which follows time because the stamps have a fixed width with the
  // year first. The id orders rows of the same second.
  auto s = c.stmt(
      "SELECT id, customer, at, kind, form, amount, balance_before, balance_after, note, "
      "\"user\" FROM account_payments WHERE customer = ?1 AND (?2 = '' OR at >= ?2) AND "
      "(?3 = '' OR at < ?3) ORDER BY at, id");
  if (!s.ok()) return s.status();
  (*s)->bind(1, customer).bind(2, fromUtc).bind(3, toUtc);
  std::vector<AccountPaymentRow> out;
  while ((*s)->step()) {
    const Statement& q = **s;
    // Filled by position: the SELECT's columns must keep the order of AccountPaymentRow's fields.
    out.push_back({q.int64(0), q.int64(1), q.text(2), q.text(3), q.text(4), q.real(5), q.real(6),
                   q.real(7), q.text(8), q.text(9)});
  }
  // step() ends the loop on a failure as well as after the last row; without this check a broken
  // read would pass for a short history.
  if (!(*s)->status().ok()) return (*s)->status();
  (*s)->reset();
  return out;
}

}  // namespace orvo
