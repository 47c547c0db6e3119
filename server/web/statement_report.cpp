// The statement from the stored rows: transactions that moved the account and account_payments.
#include "web/statement_report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <optional>

#include "shop/account_effect.h"
#include "shop/account_payments.h"
#include "shop/customer_store.h"
#include "shop/transaction_store.h"
#include "web/sales_summary.h"

namespace orvo::web {
namespace {

// The sales and refunds that moved the account, by the account rule's own constants.
#define ON_ACCOUNT \
  "((kind = 'sale' AND payment_type = ?3) OR (kind = 'refund' AND repayment_form = ?4))"

// Builds a customer's account history from two sources, the transactions table and
// account_payments, by turning the rows of both into AccountEntry and merging them in InOrder.
// BuildStatement first settles the opening balance through HistoryBalanceAt, then reads both
// sources over the same span of UTC times and adds up a running balance along the merged list.
// RecentAccountHistory shares the conversion and the merge but has no opening balance and leaves
// the running balance unset. A query that pastes in ON_ACCOUNT must keep ?3 and ?4 free for it and
// call BindAccountRule before stepping.
void BindAccountRule(Statement& s) {
  s.bind(3, kPaymentOnAccount).bind(4, static_cast<std::int64_t>(kRepaidToAccount));
}

// MovesAccount picks the wording here and also sets the flag in FromTransaction, so label and flag
// agree. A sale off the account with payment type "cash" reads "Sale (cash)".
std::string TransactionWhat(bool refund, const std::string& paymentType, int repaymentForm) {
  if (MovesAccount(refund, paymentType, repaymentForm))
    return refund ? "Refund to the account" : "Sale on account";
  return refund ? "Refund (paid out)" : "Sale (" + paymentType + ")";
}

// Leaves reference empty and movesAccount at its default of true; running stays 0 until
// BuildStatement fills it in.
AccountEntry FromPayment(const AccountPaymentRow& p) {
  AccountEntry e;
  e.at = p.at;
  // Any kind other than kAccountPayment is labelled a correction, so a further kind would need a
  // branch of its own.
  if (p.kind == kAccountPayment) {
    e.what = "Payment (" + p.form + ")";
  } else {
    e.what = "Correction";
  }
  e.detail = p.note.empty() ? "by " + p.user : p.note + " (by " + p.user + ")";
  e.amount = p.amount;
  e.balanceBefore = p.balanceBefore;
  e.balanceAfter = p.balanceAfter;
  return e;
}

AccountEntry FromTransaction(std::int64_t number, bool refund, const std::string& at,
                             const std::string& paymentType, int repaymentForm, double total,
                             double before, double after) {
  AccountEntry e;
  e.at = at;
  e.what = TransactionWhat(refund, paymentType, repaymentForm);
  e.reference = std::to_string(number);
  e.movesAccount = MovesAccount(refund, paymentType, repaymentForm);
  e.amount = AccountEffect(refund, paymentType, repaymentForm, total);
  e.balanceBefore = before;
  e.balanceAfter = after;
  return e;
}

// The account's sales and refunds with from <= committed_at < to, oldest first.
Result<std::vector<AccountEntry>> AccountTransactions(Connection& c, std::int64_t customer,
                                                      const std::string& from,
                                                      const std::string& to) {
  // The end of the span is ?5 because ON_ACCOUNT takes ?3 and ?4. The order of the selected
  // columns must match the indexes read in the loop below.
  auto s = c.stmt(
      "SELECT number, kind, committed_at, payment_type, repayment_form, grand_total, "
      "balance_before, balance_after FROM transactions WHERE customer = ?1 AND committed_at >= "
      "?2 AND committed_at < ?5 AND " ON_ACCOUNT " ORDER BY committed_at, number");
  if (!s.ok()) return s.status();
  (*s)->bind(1, customer).bind(2, from).bind(5, to);
  BindAccountRule(**s);
  std::vector<AccountEntry> out;
  while ((*s)->step()) {
    const Statement& q = **s;
    out.push_back(FromTransaction(q.int64(0), q.text(1) == "refund", q.text(2), q.text(3),
                                  q.int32(4), q.real(5), q.real(6), q.real(7)));
  }
  // step() returns false both after the last row and on a failure; without this check a list cut
  // short would pass for a complete one.
  if (!(*s)->status().ok()) return (*s)->status();
  (*s)->reset();
  return out;
}

// Where the history stands at `from`: the balance stored after its last entry before it,
// else before its first entry from then on; nothing when it has no entry at all.
Result<std::optional<double>> HistoryBalanceAt(Connection& c, std::int64_t customer,
                                               const std::string& from) {
  struct Candidate {
    std::string at;
    double balance;
  };
  // Each holds the better of one transaction and one payment. `after` is looked for only when
  // nothing precedes `from`.
  std::optional<Candidate> before, after;
  {
    auto s = c.stmt(
        "SELECT committed_at, balance_after FROM transactions WHERE customer = ?1 AND "
        "committed_at < ?2 AND " ON_ACCOUNT " ORDER BY committed_at DESC, number DESC LIMIT 1");
    if (!s.ok()) return s.status();
    (*s)->bind(1, customer).bind(2, from);
    BindAccountRule(**s);
    if ((*s)->step()) before = Candidate{(*s)->text(0), (*s)->real(1)};
    if (!(*s)->status().ok()) return (*s)->status();
    (*s)->reset();
  }
  {
    auto s = c.stmt(
        "SELECT at, balance_after FROM account_payments WHERE customer = ?1 AND at < ?2 "
        "ORDER BY at DESC, id DESC LIMIT 1");
    if (!s.ok()) return s.status();
    (*s)->bind(1, customer).bind(2, from);
    // In an equal second the payment counts as the later entry, in line with InOrder, which puts
    // the sale first when the balances do not decide. The times compare as text because they run
    // from year down to second in fixed width.
    if ((*s)->step() && (!before || (*s)->text(0) >= before->at))
      before = Candidate{(*s)->text(0), (*s)->real(1)};
    if (!(*s)->status().ok()) return (*s)->status();
    (*s)->reset();
  }
  if (before) return std::optional<double>(before->balance);
  {
    auto s = c.stmt(
        "SELECT committed_at, balance_before FROM transactions WHERE customer = ?1 AND "
        "committed_at >= ?2 AND " ON_ACCOUNT " ORDER BY committed_at, number LIMIT 1");
    if (!s.ok()) return s.status();
    (*s)->bind(1, customer).bind(2, from);
    BindAccountRule(**s);
    if ((*s)->step()) after = Candidate{(*s)->text(0), (*s)->real(1)};
    if (!(*s)->status().ok()) return (*s)->status();
    (*s)->reset();
  }
  {
    auto s = c.stmt(
        "SELECT at, balance_before FROM account_payments WHERE customer = ?1 AND at >= ?2 "
        "ORDER BY at, id LIMIT 1");
    if (!s.ok()) return s.status();
    (*s)->bind(1, customer).bind(2, from);
    // Strictly earlier this time: in an equal second the transaction stays the first entry.
    if ((*s)->step() && (!after || (*s)->text(0) < after->at))
      after = Candidate{(*s)->text(0), (*s)->real(1)};
    if (!(*s)->status().ok()) return (*s)->status();
    (*s)->reset();
  }
  if (after) return std::optional<double>(after->balance);
  // An empty value is a success, not an error: the caller falls back to the customer's stored
  // balance.
  return std::optional<double>();
}

// Sums of doubles drift (0.1 + 0.2 comes out slightly above 0.3), so totals are brought back to
// two decimals after adding.
double RoundCents(double x) { return std::round(x * 100.0) / 100.0; }
// Whole cents can be compared with ==: 12.34 becomes 1234 even when the double is a hair off.
std::int64_t Cents(double x) { return std::llround(x * 100.0); }

// Sales and refunds, and payments and corrections, each oldest first, into one list in the
// order they were made. Times are whole seconds: within one second the balances stored with
// them tell the order (each begins where the one before it ended), else the sale comes first.
std::vector<AccountEntry> InOrder(std::vector<AccountEntry> sales,
                                  std::vector<AccountEntry> payments,
                                  std::optional<double> opening) {
  std::vector<AccountEntry> out;
  out.reserve(sales.size() + payments.size());
  // The balance the next entry should begin from, in cents. It is empty until an opening is given
  // or an entry that moves the account has been placed.
  std::optional<std::int64_t> balance;
  if (opening) balance = Cents(*opening);
  std::size_t i = 0, j = 0;
  while (i < sales.size() || j < payments.size()) {
    // Decides alone once one list is used up: true when no payments are left, false when no sales
    // are.
    bool sale = j == payments.size();
    if (i < sales.size() && j < payments.size()) {
      const AccountEntry& a = sales[i];
      const AccountEntry& b = payments[j];
      if (a.at != b.at) {
        sale = a.at < b.at;
      } else if (balance && Cents(a.balanceBefore) != *balance &&
                 Cents(b.balanceBefore) == *balance) {
        // With the balance at 50.00, a payment from 50.00 to 30.00 goes before a sale from 30.00
        // to 45.00 in the same second: the sale begins at 3000 cents, not 5000, while the payment
        // fits.
        sale = false;
      } else if (!balance && Cents(b.balanceAfter) == Cents(a.balanceBefore) &&
                 Cents(a.balanceAfter) != Cents(b.balanceBefore)) {
        // With no balance to follow, the payment goes first if the sale begins where the payment
        // ended. A payment from 50.00 to 30.00 and a sale from 30.00 to 50.00 fit either way
        // round, so they fall through to the sale first.
        sale = false;
      } else {
        sale = true;
      }
    }
    AccountEntry& next = sale ? sales[i++] : payments[j++];
    // An entry off the account has no balance to continue from, so it leaves the chain as it was.
    if (next.movesAccount) balance = Cents(next.balanceAfter);
    out.push_back(std::move(next));
  }
  return out;
}

}  // namespace

std::string LocalTimeText(const std::string& utc) {
  std::tm tm{};
  char zone = 0;
  // All seven conversions must succeed and the last must read Z; otherwise the text goes back
  // unchanged.
  if (std::sscanf(utc.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c", &tm.tm_year, &tm.tm_mon, &tm.tm_mday,
                  &tm.tm_hour, &tm.tm_min, &tm.tm_sec, &zone) != 7 ||
      zone != 'Z')
    return utc;
  // struct tm counts years from 1900 and months from 0, so March is 2.
  tm.tm_year -= 1900;
  tm.tm_mon -= 1;
  // timegm takes the fields as UTC; mktime would take them as local time and shift the result by
  // the zone's offset.
  const std::time_t t = timegm(&tm);
  std::tm local{};
  localtime_r(&t, &local);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M", &local);
  return buf;
}

Result<AccountStatement> BuildStatement(Connection& c, std::int64_t customer,
                                        const std::string& fromDay, const std::string& toDay) {
  // `to` is the local midnight after toDay and is itself excluded, so the whole of toDay falls
  // inside the period.
  const std::string from = LocalMidnightUtc(fromDay), to = LocalMidnightUtc(toDay, 1);
  if (from.empty()) return Status::Invalid("\"" + fromDay + "\" is not a day (yyyy-mm-dd).");
  if (to.empty()) return Status::Invalid("\"" + toDay + "\" is not a day (yyyy-mm-dd).");
  // With fromDay the 10th and toDay the 9th, both bounds are the midnight that starts the 10th,
  // hence <= and not <. A period of a single day passes.
  if (to <= from) return Status::Invalid("The period ends before it starts.");
  auto stored = CustomerByNumber(c, customer);
  if (!stored.ok()) return stored.status();
  if (!*stored) return Status::NotFound("There is no such customer.");
  AccountStatement st;
  st.customer = **stored;
  st.fromDay = fromDay;
  st.toDay = toDay;
  st.storedBalance = (*stored)->balance;
  st.endsNow = toDay >= LocalToday();
  auto opening = HistoryBalanceAt(c, customer, from);
  if (!opening.ok()) return opening.status();
  // With no history on either side of `from` there are no entries to add, so the stored balance
  // both opens and closes the statement.
  st.opening = opening->value_or(st.storedBalance);
  auto sales = AccountTransactions(c, customer, from, to);
  if (!sales.ok()) return sales.status();
  auto payments = AccountPaymentsOf(c, customer, from, to);
  if (!payments.ok()) return payments.status();
  std::vector<AccountEntry> postings;
  for (const AccountPaymentRow& p : *payments) postings.push_back(FromPayment(p));
  st.entries = InOrder(std::move(*sales), std::move(postings), st.opening);
  double running = st.opening;
  for (AccountEntry& e : st.entries) {
    // From an opening of 50.00, a sale of +30.00 and a payment of -20.00 give 80.00 and then
    // 60.00, with charges of 30.00 and credits of 20.00.
    running = RoundCents(running + e.amount);
    e.running = running;
    (e.amount >= 0 ? st.charges : st.credits) += std::fabs(e.amount);
  }
  st.charges = RoundCents(st.charges);
  st.credits = RoundCents(st.credits);
  st.closing = running;
  return st;
}

Result<std::vector<AccountEntry>> RecentAccountHistory(Connection& c, std::int64_t customer,
                                                       int limit) {
  // Taking `limit` from each source is enough: an entry among the newest `limit` overall is also
  // among the newest `limit` of its own source.
  auto sales = CustomerTransactions(c, customer, limit);
  if (!sales.ok()) return sales.status();
  std::vector<AccountEntry> transactions, postings;
  // InOrder needs its lists oldest first, so this one is walked backwards; the payments are
  // reversed below for the same reason.
  for (auto t = sales->rbegin(); t != sales->rend(); ++t)
    transactions.push_back(FromTransaction(t->number, t->refund, t->committedAt, t->paymentType,
                                           t->repaymentForm, t->grandTotal, t->balanceBefore,
                                           t->balanceAfter));
  auto s = c.stmt(
      "SELECT id, customer, at, kind, form, amount, balance_before, balance_after, note, "
      "\"user\" FROM account_payments WHERE customer = ?1 ORDER BY at DESC, id DESC LIMIT ?2");
  if (!s.ok()) return s.status();
  (*s)->bind(1, customer).bind(2, static_cast<std::int64_t>(limit));
  while ((*s)->step()) {
    const Statement& q = **s;
    // The row is filled by position, so the select list above must keep this order.
    postings.push_back(FromPayment({q.int64(0), q.int64(1), q.text(2), q.text(3), q.text(4),
                                    q.real(5), q.real(6), q.real(7), q.text(8), q.text(9)}));
  }
  if (!(*s)->status().ok()) return (*s)->status();
  (*s)->reset();
  std::reverse(postings.begin(), postings.end());
  // No opening balance is known here, so ties are settled by comparing the two entries until one
  // that moves the account has been placed.
  std::vector<AccountEntry> out = InOrder(std::move(transactions), std::move(postings), {});
  std::reverse(out.begin(), out.end());  // newest first
  // Cut after the reversal, so that the oldest entries are the ones dropped.
  if (out.size() > static_cast<std::size_t>(limit)) out.resize(static_cast<std::size_t>(limit));
  return out;
}

}  // namespace orvo::web
