// SQL of the transactions and transaction_lines tables.
#include "shop/transaction_store.h"

#include <algorithm>
#include <cstdint>

#include "shop/field_sql.h"
#include "shop/settings_store.h"
#include "shop/transaction_fields.h"

namespace orvo {
namespace {

// Stores sales and refunds as a head row in transactions plus numbered rows in transaction_lines,
// and reads them back. The column lists come from the field tables, so most SQL texts are built on
// first use and kept in statics, because Connection finds a prepared statement by the address of
// its text. InsertTransaction writes the head and then the lines in batches; the list readers
// share Finish, which reads all heads before it fetches lines. No function here begins or commits
// a transaction, so a caller whose steps must hold together has to do so.
constexpr std::size_t kLinesPerInsert = 25;

// "(?a, ?a+1, ...),(...)" for `rows` lines whose parameters start at `first`.
std::string LineRows(std::size_t rows, int first) {
  // If a line took 3 parameters, two rows from first = 1 would start at ?1 and ?4.
  std::string out;
  for (std::size_t r = 0; r < rows; ++r) {
    out += r ? ",(" : "(";
    out += Placeholders(TransactionLineParameters(),
                        first + static_cast<int>(r) * TransactionLineParameters());
    out += ")";
  }
  return out;
}

// The lines' insert of n rows, made once per n; the strings live for the program's run (their
// addresses key the statement cache).
const char* LinesInsertSql(std::size_t n) {
  static const auto* sql = [] {
    // One slot more than the largest batch, so that n itself is the index. Slot 0 stays empty: n
    // must be 1 to kLinesPerInsert.
    auto* all = new std::string[kLinesPerInsert + 1];
    for (std::size_t rows = 1; rows <= kLinesPerInsert; ++rows)
      all[rows] = TransactionLinesInsertHead() + LineRows(rows, 1);
    return all;
  }();
  return sql[n].c_str();
}

}  // namespace

// Nothing is reserved: the number stays free until InsertTransaction stores it, so both calls
// belong in one writing transaction.
Result<std::int64_t> NextTransactionNumber(Connection& c) {
  auto s = c.stmt("SELECT max(number) FROM transactions");
  if (!s.ok()) return s.status();
  std::optional<std::int64_t> highest;
  // max() gives one row even for an empty table, with NULL in it, so the null test and not the
  // step tells that there are no transactions.
  if ((*s)->step() && !(*s)->isNull(0)) highest = (*s)->int64(0);
  // step() returns false at the end of the rows and on a failure alike; only the status tells them
  // apart.
  if (!(*s)->status().ok()) return (*s)->status();
  (*s)->reset();
  if (highest) return *highest + 1;
  return Counter(c, "first_transaction", 1);
}

TillNewest ReadTillNewest(const Statement& q) {
  TillNewest n;
  n.number = q.int64(0);
  n.refund = q.text(1) == "refund";
  n.proposedNumber = q.int64(2);
  // The fingerprint is bound as a blob on insert, so it is read as bytes and copied whole, zero
  // bytes included.
  const std::vector<std::uint8_t> fingerprint = q.blob(3);
  n.fingerprint.assign(fingerprint.begin(), fingerprint.end());
  n.storedMs = q.int64(4);
  n.customer = q.int64(5);
  n.grandTotal = q.real(6);
  // Filled by position: columns 7 to 12 must match the declaration order of PaymentFields. Four
  // neighbours are doubles, so a swap would compile and mix up the amounts.
  n.payment = {q.text(7), q.real(8), q.real(9), q.real(10), q.real(11), q.int32(12)};
  n.itemsFaulty = q.int32(13);
  n.balanceAfter = q.real(14);
  n.replays = q.int64(15);
  return n;
}

Result<std::optional<TillNewest>> NewestOfTill(Connection& c, const std::string& till,
                                               bool enrolled) {
  // SQLite looks the number up in till_newest, while PostgreSQL takes the highest number among the
  // till's own rows. Both texts use ?1 and ?2 alike, so one bind serves either.
  auto s = c.stmt("SELECT " ORVO_TILL_NEWEST_COLUMNS("") " FROM transactions WHERE number = "
                  "(SELECT number FROM till_newest WHERE till = ?1 AND enrolled = ?2)",
                  "SELECT " ORVO_TILL_NEWEST_COLUMNS("") " FROM transactions WHERE till = ?1 "
                  "AND enrolled = ?2 ORDER BY number DESC LIMIT 1");
  if (!s.ok()) return s.status();
  (*s)->bind(1, till).bind(2, static_cast<std::int64_t>(enrolled ? 1 : 0));
  // Stays empty when the till has no transaction yet, which is an answer and not a failure.
  std::optional<TillNewest> newest;
  if ((*s)->step()) newest = ReadTillNewest(**s);
  if (!(*s)->status().ok()) return (*s)->status();
  (*s)->reset();
  return newest;
}

Status RecordReplay(Connection& c, std::int64_t number, const std::string& at,
                    const PaymentFields* payment, double balanceAfter) {
  // Without a payment the stored payment and balance stay, and balanceAfter is ignored. If this
  // update fails, the replay is not counted.
  if (payment != nullptr) {
    auto s = c.stmt(
        "UPDATE transactions SET payment_type = ?2, paid_cash = ?3, paid_eft = ?4, "
        "paid_eft_other = ?5, paid_cheque = ?6, repayment_form = ?7, balance_after = ?8 "
        "WHERE number = ?1");
    if (!s.ok()) return s.status();
    Statement& q = **s;
    // add() fills the parameters in sequence, so the order of these calls must follow ?1 to ?8 in
    // the text above.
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

namespace {

// PostgreSQL: the head and its first n lines in one statement (one round trip to the
// database server instead of two); the lines' parameters follow the head's.
const char* HeadAndLinesSql(std::size_t n) {
  static const auto* sql = [] {
    auto* all = new std::string[kLinesPerInsert + 1];
    // PostgreSQL carries out an insert inside WITH even though the main statement never reads from
    // it. If the head took 40 parameters, the first line's would start at ?41.
    for (std::size_t rows = 1; rows <= kLinesPerInsert; ++rows)
      all[rows] = "WITH head AS (" + TransactionInsertSql() + ") " + TransactionLinesInsertHead() +
                  LineRows(rows, TransactionInsertParameters() + 1);
    return all;
  }();
  return sql[n].c_str();
}

// k is both the index into t.lines and the line number handed on, so numbering starts at 0 and
// runs on across batches. The caller keeps first + n within t.lines.
void BindLines(Statement& q, const TransactionRow& t, std::size_t first, std::size_t n) {
  for (std::size_t k = first; k < first + n; ++k)
    BindTransactionLine(q, t.number, static_cast<std::int64_t>(k), t.lines[k]);
}

}  // namespace

// Returns at the first failure. Statements already run are not undone here; that is left to the
// caller's transaction.
Status InsertTransaction(Connection& c, const TransactionRow& t, const std::string& fingerprint) {
  // On PostgreSQL the first lines ride with the head.
  const std::size_t withHead = c.postgres() ? std::min(kLinesPerInsert, t.lines.size()) : 0;
  // A transaction without lines takes the plain head insert on PostgreSQL too, since there is no
  // combined text for 0 lines.
  auto s =
      withHead > 0 ? c.stmt(HeadAndLinesSql(withHead)) : c.stmt(TransactionInsertSql().c_str());
  if (!s.ok()) return s.status();
  Statement& q = **s;
  BindTransactionFields(q, t);
  // The fingerprint is the head's last parameter; it must be added after the fields and before any
  // line, or every later value shifts.
  q.addBlob(fingerprint.data(), fingerprint.size());
  BindLines(q, t, 0, withHead);
  if (Status st = q.run(); !st.ok()) return st;

  // Lines go in by up to kLinesPerInsert rows per statement: one statement for a usual sale.
  for (std::size_t first = withHead; first < t.lines.size(); first += kLinesPerInsert) {
    // With 60 lines SQLite gets batches of 25, 25 and 10; on PostgreSQL the first 25 went with the
    // head, leaving 25 and 10.
    const std::size_t n = std::min(kLinesPerInsert, t.lines.size() - first);
    auto l = c.stmt(LinesInsertSql(n));
    if (!l.ok()) return l.status();
    BindLines(**l, t, first, n);
    if (Status st = (*l)->run(); !st.ok()) return st;
  }
  return Status::Ok();
}

namespace {

// Rows of a statement selecting the head fields, without their lines.
Result<std::vector<TransactionRow>> ReadHeads(Statement& q) {
  std::vector<TransactionRow> out;
  while (q.step()) {
    TransactionRow t;
    ReadFields(TransactionFields(), q, t);
    out.push_back(std::move(t));
  }
  // A failure part-way also ends the loop, so the rows read so far are dropped instead of passing
  // for a full list.
  if (!q.status().ok()) return q.status();
  q.reset();
  return out;
}

// Statement texts made once from the field tables (the cache knows them by address).
#define TRANSACTION_SQL(select, after)                 \
  ([]() -> const char* {                               \
    static const std::string sql = (select)() + after; \
    return sql.c_str();                                \
  }())

// Runs one query per transaction and appends to t.lines, so the rows must arrive with no lines.
Status LoadLines(Connection& c, std::vector<TransactionRow>& rows) {
  for (TransactionRow& t : rows) {
    // The text keeps one address on every pass, so the same cached statement is bound anew for
    // each transaction.
    auto l = c.stmt(
        TRANSACTION_SQL(TransactionLinesSelectSql, "WHERE transaction_number = ?1 ORDER BY line"));
    if (!l.ok()) return l.status();
    (*l)->bind(1, t.number);
    while ((*l)->step()) {
      TransactionLineRow line;
      ReadFields(TransactionLineFields(), **l, line);
      t.lines.push_back(std::move(line));
    }
    if (!(*l)->status().ok()) return (*l)->status();
    (*l)->reset();
  }
  return Status::Ok();
}

// ReadHeads has drained and reset q before the line queries start. If any of these fails, the
// whole result is the failure, without the heads.
Result<std::vector<TransactionRow>> Finish(Connection& c, Statement& q, bool withLines) {
  auto rows = ReadHeads(q);
  if (!rows.ok() || !withLines) return rows;
  if (Status s = LoadLines(c, *rows); !s.ok()) return s;
  return rows;
}

}  // namespace

Result<std::vector<TransactionRow>> RecentTransactions(Connection& c, int limit, bool withLines) {
  auto s = c.stmt(TRANSACTION_SQL(TransactionSelectSql, "ORDER BY number DESC LIMIT ?1"));
  // A limit of 0 or below becomes INT64_MAX, so the same text also serves for reading everything.
  if (!s.ok()) return s.status();
  (*s)->bind(1, limit > 0 ? static_cast<std::int64_t>(limit) : INT64_MAX);
  return Finish(c, **s, withLines);
}

Result<std::vector<TransactionRow>> TransactionsBetween(Connection& c, const std::string& fromUtc,
                                                        const std::string& toUtc, bool withLines) {
  // The times are compared as text, which matches time order only while all are written in the
  // same form. The end is left out, so adjoining periods share no transaction.
  auto s = c.stmt(TRANSACTION_SQL(
      TransactionSelectSql, "WHERE committed_at >= ?1 AND committed_at < ?2 ORDER BY number"));
  if (!s.ok()) return s.status();
  (*s)->bind(1, fromUtc).bind(2, toUtc);
  return Finish(c, **s, withLines);
}

Result<std::vector<TransactionRow>> CustomerTransactions(Connection& c, std::int64_t customer,
                                                         int limit) {
  auto s = c.stmt(
      TRANSACTION_SQL(TransactionSelectSql, "WHERE customer = ?1 ORDER BY number DESC LIMIT ?2"));
  // Unlike in RecentTransactions, the limit is passed on as it is: 0 gives no rows.
  if (!s.ok()) return s.status();
  (*s)->bind(1, customer).bind(2, static_cast<std::int64_t>(limit));
  return Finish(c, **s, false);
}

// The lines are summed per item first because UPDATE ... FROM applies only one joined row to each
// target row. Two sold and one returned in good order give -1 - 1 + 1 = -1. Items without an
// item_stock row are left out. The change is relative, so a second run with the same `through`
// moves the stock again.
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
