// SQL of the transactions and transaction_lines tables.
#include "shop/transaction_store.h"

#include <algorithm>
#include <cstdint>

#include "shop/settings_store.h"

namespace orvo {
namespace {

constexpr std::size_t kLinesPerInsert = 25;

// "INSERT INTO transaction_lines ... VALUES (11 parameters) x n", made once per n; the
// strings live for the program's run (their addresses key the statement cache).
const char* LinesInsertSql(std::size_t n) {
  static const auto* sql = [] {
    auto* all = new std::string[kLinesPerInsert + 1];
    for (std::size_t rows = 1; rows <= kLinesPerInsert; ++rows) {
      std::string& s = all[rows];
      s = "INSERT INTO transaction_lines(transaction_number, line, item, description, nontaxable, "
          "taxable, tax1, tax2, cost, discount, total) VALUES ";
      for (std::size_t r = 0; r < rows; ++r)
        s += r ? ",(?,?,?,?,?,?,?,?,?,?,?)" : "(?,?,?,?,?,?,?,?,?,?,?)";
    }
    return all;
  }();
  return sql[n].c_str();
}

}  // namespace

Result<std::int64_t> NextTransactionNumber(Connection& c) {
  auto s = c.stmt("SELECT max(number) FROM transactions");
  if (!s.ok()) return s.status();
  std::optional<std::int64_t> highest;
  if ((*s)->step() && !(*s)->isNull(0)) highest = (*s)->int64(0);
  if (!(*s)->status().ok()) return (*s)->status();
  (*s)->reset();
  if (highest) return *highest + 1;
  return Counter(c, "first_transaction", 1);
}

Result<std::optional<TillNewest>> NewestOfTill(Connection& c, const std::string& till,
                                               bool enrolled) {
  auto s = c.stmt(
      "SELECT number, kind, proposed_number, fingerprint, stored_ms, customer, grand_total, "
      "payment_type, paid_cash, paid_eft, paid_eft_other, paid_cheque, repayment_form, "
      "items_faulty, balance_after, replays FROM transactions WHERE number = "
      "(SELECT number FROM till_newest WHERE till = ?1 AND enrolled = ?2)",
      "SELECT number, kind, proposed_number, fingerprint, stored_ms, customer, grand_total, "
      "payment_type, paid_cash, paid_eft, paid_eft_other, paid_cheque, repayment_form, "
      "items_faulty, balance_after, replays FROM transactions WHERE till = ?1 AND enrolled = ?2 "
      "ORDER BY number DESC LIMIT 1");
  if (!s.ok()) return s.status();
  (*s)->bind(1, till).bind(2, static_cast<std::int64_t>(enrolled ? 1 : 0));
  std::optional<TillNewest> newest;
  if ((*s)->step()) {
    const Statement& q = **s;
    TillNewest n;
    n.number = q.int64(0);
    n.refund = q.text(1) == "refund";
    n.proposedNumber = q.int64(2);
    const std::vector<std::uint8_t> fingerprint = q.blob(3);
    n.fingerprint.assign(fingerprint.begin(), fingerprint.end());
    n.storedMs = q.int64(4);
    n.customer = q.int64(5);
    n.grandTotal = q.real(6);
    n.payment = {q.text(7), q.real(8), q.real(9), q.real(10), q.real(11), q.int32(12)};
    n.itemsFaulty = q.int32(13);
    n.balanceAfter = q.real(14);
    n.replays = q.int64(15);
    newest = std::move(n);
  }
  if (!(*s)->status().ok()) return (*s)->status();
  (*s)->reset();
  return newest;
}

Status RecordReplay(Connection& c, std::int64_t number, const std::string& at,
                    const PaymentFields* payment, double balanceAfter) {
  if (payment != nullptr) {
    auto s = c.stmt(
        "UPDATE transactions SET payment_type = ?2, paid_cash = ?3, paid_eft = ?4, "
        "paid_eft_other = ?5, paid_cheque = ?6, repayment_form = ?7, balance_after = ?8 "
        "WHERE number = ?1");
    if (!s.ok()) return s.status();
    Statement& q = **s;
    q.add(number).add(payment->type).add(payment->cash).add(payment->eft).add(payment->eftOther);
    q.add(payment->cheque).add(payment->repaymentForm).add(balanceAfter);
    if (Status st = q.run(); !st.ok()) return st;
  }
  auto s = c.stmt(
      "UPDATE transactions SET replays = replays + 1, last_replay_at = ?2 WHERE number = ?1");
  if (!s.ok()) return s.status();
  (*s)->add(number).add(at);
  return (*s)->run();
}

#define TRANSACTION_INSERT_HEAD                                                                 \
  "INSERT INTO transactions(number, kind, computer, proposed_number, fingerprint, "             \
  "committed_at, customer, customer_name, clerk, line_count, total_nontaxable, total_taxable, " \
  "subtotal, total_tax1, total_tax2, total_cost, grand_total, total_discount, paid_cash, "      \
  "paid_eft, paid_eft_other, paid_cheque, balance_before, balance_after, payment_type, "        \
  "till_time, till_date, note, repayment_form, items_faulty, till, enrolled, stored_ms, "       \
  "peer_address, inconsistent) "                                                                \
  "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, "    \
  "?19, ?20, ?21, ?22, ?23, ?24, ?25, ?26, ?27, ?28, ?29, ?30, ?31, ?32, ?33, ?34, ?35)"

namespace {

constexpr int kHeadParameters = 35;

// PostgreSQL: the head and its first n lines in one statement (one round trip to the
// database server instead of two); the lines' parameters follow the head's 35.
const char* HeadAndLinesSql(std::size_t n) {
  static const auto* sql = [] {
    auto* all = new std::string[kLinesPerInsert + 1];
    for (std::size_t rows = 1; rows <= kLinesPerInsert; ++rows) {
      std::string& s = all[rows];
      s = "WITH head AS (" TRANSACTION_INSERT_HEAD
          ") INSERT INTO transaction_lines(transaction_number, line, item, description, "
          "nontaxable, taxable, tax1, tax2, cost, discount, total) VALUES ";
      int p = kHeadParameters;
      for (std::size_t r = 0; r < rows; ++r) {
        s += r ? ",(" : "(";
        for (int k = 0; k < 11; ++k) s += (k ? ",?" : "?") + std::to_string(++p);
        s += ")";
      }
    }
    return all;
  }();
  return sql[n].c_str();
}

void BindLines(Statement& q, const TransactionRow& t, std::size_t first, std::size_t n) {
  for (std::size_t k = first; k < first + n; ++k) {
    const TransactionLineRow& line = t.lines[k];
    q.add(t.number).add(static_cast<std::int64_t>(k)).add(line.item).add(line.description);
    for (double v : {line.nontaxable, line.taxable, line.tax1, line.tax2, line.cost, line.discount,
                     line.total}) {
      q.add(v);
    }
  }
}

}  // namespace

Status InsertTransaction(Connection& c, const TransactionRow& t, const std::string& fingerprint) {
  // On PostgreSQL the first lines ride with the head.
  const std::size_t withHead = c.postgres() ? std::min(kLinesPerInsert, t.lines.size()) : 0;
  auto s = withHead > 0 ? c.stmt(HeadAndLinesSql(withHead)) : c.stmt(TRANSACTION_INSERT_HEAD);
  if (!s.ok()) return s.status();
  Statement& q = **s;
  q.add(t.number).add(t.refund ? "refund" : "sale").add(t.computer);
  q.add(t.proposedNumber).addBlob(fingerprint.data(), fingerprint.size());
  q.add(t.committedAt).add(t.customer).add(t.customerName).add(t.clerk);
  q.add(static_cast<std::int64_t>(t.lines.size()));
  for (double v : {t.totalNontaxable, t.totalTaxable, t.subtotal, t.totalTax1, t.totalTax2,
                   t.totalCost, t.grandTotal, t.totalDiscount, t.paidCash, t.paidEft,
                   t.paidEftOther, t.paidCheque, t.balanceBefore, t.balanceAfter}) {
    q.add(v);
  }
  q.add(t.paymentType).add(t.tillTime).add(t.tillDate).add(t.note);
  q.add(t.repaymentForm).add(t.itemsFaulty);
  q.add(t.till).add(static_cast<std::int64_t>(t.enrolled ? 1 : 0)).add(t.storedMs);
  q.add(t.peerAddress).add(static_cast<std::int64_t>(t.inconsistent ? 1 : 0));
  BindLines(q, t, 0, withHead);
  if (Status st = q.run(); !st.ok()) return st;

  // Lines go in by up to kLinesPerInsert rows per statement: one statement for a usual sale.
  for (std::size_t first = withHead; first < t.lines.size(); first += kLinesPerInsert) {
    const std::size_t n = std::min(kLinesPerInsert, t.lines.size() - first);
    auto l = c.stmt(LinesInsertSql(n));
    if (!l.ok()) return l.status();
    BindLines(**l, t, first, n);
    if (Status st = (*l)->run(); !st.ok()) return st;
  }
  return Status::Ok();
}

namespace {

#define TRANSACTION_HEAD_COLUMNS                                                              \
  "number, kind, computer, proposed_number, committed_at, customer, customer_name, "          \
  "clerk, grand_total, payment_type, till_time, till_date, note, repayment_form, "            \
  "items_faulty, total_tax1, total_tax2, paid_cash, paid_eft, paid_cheque, "                  \
  "till, enrolled, stored_ms, replays, balance_before, balance_after, subtotal, total_cost, " \
  "peer_address, inconsistent"

// Rows of a statement selecting TRANSACTION_HEAD_COLUMNS, without their lines.
Result<std::vector<TransactionRow>> ReadHeads(Statement& q) {
  std::vector<TransactionRow> out;
  while (q.step()) {
    TransactionRow t;
    t.number = q.int64(0);
    t.refund = q.text(1) == "refund";
    t.computer = q.text(2);
    t.proposedNumber = q.int64(3);
    t.committedAt = q.text(4);
    t.customer = q.int64(5);
    t.customerName = q.text(6);
    t.clerk = q.int64(7);
    t.grandTotal = q.real(8);
    t.paymentType = q.text(9);
    t.tillTime = q.text(10);
    t.tillDate = q.text(11);
    t.note = q.text(12);
    t.repaymentForm = q.int32(13);
    t.itemsFaulty = q.int32(14);
    t.totalTax1 = q.real(15);
    t.totalTax2 = q.real(16);
    t.paidCash = q.real(17);
    t.paidEft = q.real(18);
    t.paidCheque = q.real(19);
    t.till = q.text(20);
    t.enrolled = q.int64(21) != 0;
    t.storedMs = q.int64(22);
    t.replays = q.int64(23);
    t.balanceBefore = q.real(24);
    t.balanceAfter = q.real(25);
    t.subtotal = q.real(26);
    t.totalCost = q.real(27);
    t.peerAddress = q.text(28);
    t.inconsistent = q.int64(29) != 0;
    out.push_back(std::move(t));
  }
  if (!q.status().ok()) return q.status();
  q.reset();
  return out;
}

Status LoadLines(Connection& c, std::vector<TransactionRow>& rows) {
  for (TransactionRow& t : rows) {
    auto l = c.stmt(
        "SELECT item, description, nontaxable, taxable, tax1, tax2, cost, discount, "
        "total FROM transaction_lines WHERE transaction_number = ?1 ORDER BY line");
    if (!l.ok()) return l.status();
    (*l)->bind(1, t.number);
    while ((*l)->step()) {
      const Statement& q = **l;
      TransactionLineRow line{q.int64(0), q.text(1), q.real(2), q.real(3), q.real(4),
                              q.real(5),  q.real(6), q.real(7), q.real(8)};
      t.lines.push_back(std::move(line));
    }
    if (!(*l)->status().ok()) return (*l)->status();
    (*l)->reset();
  }
  return Status::Ok();
}

Result<std::vector<TransactionRow>> Finish(Connection& c, Statement& q, bool withLines) {
  auto rows = ReadHeads(q);
  if (!rows.ok() || !withLines) return rows;
  if (Status s = LoadLines(c, *rows); !s.ok()) return s;
  return rows;
}

}  // namespace

Result<std::vector<TransactionRow>> RecentTransactions(Connection& c, int limit, bool withLines) {
  auto s =
      c.stmt("SELECT " TRANSACTION_HEAD_COLUMNS " FROM transactions ORDER BY number DESC LIMIT ?1");
  if (!s.ok()) return s.status();
  (*s)->bind(1, limit > 0 ? static_cast<std::int64_t>(limit) : INT64_MAX);
  return Finish(c, **s, withLines);
}

Result<std::vector<TransactionRow>> TransactionsBetween(Connection& c, const std::string& fromUtc,
                                                        const std::string& toUtc, bool withLines) {
  auto s = c.stmt("SELECT " TRANSACTION_HEAD_COLUMNS
                  " FROM transactions WHERE committed_at >= ?1 AND committed_at < ?2 "
                  "ORDER BY number");
  if (!s.ok()) return s.status();
  (*s)->bind(1, fromUtc).bind(2, toUtc);
  return Finish(c, **s, withLines);
}

Result<std::vector<TransactionRow>> CustomerTransactions(Connection& c, std::int64_t customer,
                                                         int limit) {
  auto s = c.stmt("SELECT " TRANSACTION_HEAD_COLUMNS
                  " FROM transactions WHERE customer = ?1 ORDER BY number DESC LIMIT ?2");
  if (!s.ok()) return s.status();
  (*s)->bind(1, customer).bind(2, static_cast<std::int64_t>(limit));
  return Finish(c, **s, false);
}

Status AddStockOfTransactionsAfter(Connection& c, std::int64_t through) {
  // A sale takes one unit per line, a refund gives it back unless the goods were faulty.
  auto s = c.stmt(
      "UPDATE item_stock SET stock = stock + m.delta FROM (SELECT l.item AS item, "
      "sum(CASE WHEN t.kind = 'sale' THEN -1 WHEN t.items_faulty = 0 THEN 1 ELSE 0 END) AS delta "
      "FROM transactions t JOIN transaction_lines l ON l.transaction_number = t.number "
      "WHERE t.number > ?1 GROUP BY l.item) AS m WHERE item_stock.number = m.item");
  if (!s.ok()) return s.status();
  (*s)->bind(1, through);
  return (*s)->run();
}

}  // namespace orvo
