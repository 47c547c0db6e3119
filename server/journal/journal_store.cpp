// The journal's own SQL: the same text on both engines.
#include "journal/journal_store.h"

namespace orvo::journal {
namespace {

// Moves journal entries, running totals per scope and the last check between their tables and
// structs, and loads stored transactions for comparison with the journal. The readers share one
// pattern: step through the rows, take the status, reset the statement, and only then act on the
// status, because step() returns false both at the end and on an error. The writers commit
// nothing, so grouping them is up to the caller's transaction.
Bytes BlobOrText(const Statement& q, int col) { return q.blob(col); }

// ReadTransactionHead reads these columns by position, 0 for number to 33 for inconsistent. A
// column inserted in the middle shifts all later indexes there.
#define JOURNAL_TRANSACTION_COLUMNS                                                          \
  "number, kind, till, enrolled, computer, proposed_number, committed_at, stored_ms, "       \
  "customer, customer_name, clerk, total_nontaxable, total_taxable, subtotal, total_tax1, "  \
  "total_tax2, total_cost, grand_total, total_discount, payment_type, paid_cash, paid_eft, " \
  "paid_eft_other, paid_cheque, balance_before, balance_after, till_time, till_date, note, " \
  "repayment_form, items_faulty, replays, peer_address, inconsistent"

// Fills the head only and leaves `lines` empty; ReadLines adds them.
TransactionRow ReadTransactionHead(const Statement& q) {
  TransactionRow t;
  t.number = q.int64(0);
  // Text other than "refund" in this column makes the row a sale.
  t.refund = q.text(1) == "refund";
  t.till = q.text(2);
  t.enrolled = q.int64(3) != 0;
  t.computer = q.text(4);
  t.proposedNumber = q.int64(5);
  t.committedAt = q.text(6);
  t.storedMs = q.int64(7);
  t.customer = q.int64(8);
  t.customerName = q.text(9);
  t.clerk = q.int64(10);
  double* money[] = {&t.totalNontaxable, &t.totalTaxable, &t.subtotal,   &t.totalTax1,
                     &t.totalTax2,       &t.totalCost,    &t.grandTotal, &t.totalDiscount};
  // Columns 11 to 18, in the order of the pointers above; the payment type at 19 separates them
  // from the six amounts at 20 to 25.
  for (int i = 0; i < 8; ++i) *money[i] = q.real(11 + i);
  t.paymentType = q.text(19);
  double* paid[] = {&t.paidCash,   &t.paidEft,       &t.paidEftOther,
                    &t.paidCheque, &t.balanceBefore, &t.balanceAfter};
  for (int i = 0; i < 6; ++i) *paid[i] = q.real(20 + i);
  t.tillTime = q.text(26);
  t.tillDate = q.text(27);
  t.note = q.text(28);
  t.repaymentForm = q.int32(29);
  t.itemsFaulty = q.int32(30);
  t.replays = q.int64(31);
  t.peerAddress = q.text(32);
  t.inconsistent = q.int64(33) != 0;
  return t;
}

// Merges two sorted lists in one pass, so `rows` must be in ascending number order. With rows 5
// and 7 and lines of 5, 6 and 7, the line of 6 moves `at` on to row 7, does not match and is
// skipped; the line of 7 then finds its row waiting.
Status ReadLines(Connection& c, std::vector<TransactionRow>& rows, std::int64_t from,
                 std::int64_t to) {
  if (rows.empty()) return Status::Ok();
  // One pass over the lines of the range, matched to their transactions by number.
  auto l = c.stmt(
      "SELECT transaction_number, item, description, nontaxable, taxable, tax1, tax2, cost, "
      "discount, total FROM transaction_lines WHERE transaction_number BETWEEN ?1 AND ?2 "
      "ORDER BY transaction_number, line");
  if (!l.ok()) return l.status();
  (*l)->bind(1, from).bind(2, to);
  std::size_t at = 0;
  while ((*l)->step()) {
    const Statement& q = **l;
    const std::int64_t number = q.int64(0);
    while (at < rows.size() && rows[at].number < number) ++at;
    // The remaining lines have higher numbers than the last row, so none of them can match.
    if (at == rows.size()) break;
    if (rows[at].number != number) continue;  // a line of no transaction: not the journal's
    rows[at].lines.push_back({q.int64(1), q.text(2), q.real(3), q.real(4), q.real(5), q.real(6),
                              q.real(7), q.real(8), q.real(9)});
  }
  // Read before the reset, so that a failure while stepping is not taken for the end of the lines.
  Status s = (*l)->status();
  (*l)->reset();
  return s;
}

}  // namespace

// The head is the entry with the highest seq. An empty journal gives an empty optional, not an
// error.
Result<std::optional<Head>> ReadHead(Connection& c) {
  auto s = c.stmt("SELECT seq, hash FROM journal ORDER BY seq DESC LIMIT 1");
  if (!s.ok()) return s.status();
  std::optional<Head> head;
  if ((*s)->step()) head = Head{(*s)->int64(0), BlobOrText(**s, 1)};
  Status st = (*s)->status();
  (*s)->reset();
  if (!st.ok()) return st;
  return head;
}

Status InsertEntry(Connection& c, const Entry& e) {
  const Entry* one = &e;
  return InsertEntries(c, &one, 1);
}

// Takes at most kEntriesPerInsert entries per call and, unlike PutScopes, does not split a longer
// list.
Status InsertEntries(Connection& c, const Entry* const* entries, std::size_t n) {
  // "INSERT ... VALUES (8 parameters) x n", made once per n; the strings live for the
  // program's run (their addresses key the statement cache).
  static const auto* sql = [] {
    // Indexed by row count, hence the extra element; index 0 stays empty and is not used, as n ==
    // 0 returns earlier.
    auto* all = new std::string[kEntriesPerInsert + 1];
    for (std::size_t rows = 1; rows <= kEntriesPerInsert; ++rows) {
      std::string& s = all[rows];
      s = "INSERT INTO journal(seq, at, kind, ref, body, prev_hash, hash, signature) VALUES ";
      // One group of placeholders per row, with a comma before every group but the first: two rows
      // give "(...),(...)".
      for (std::size_t r = 0; r < rows; ++r) s += r ? ",(?,?,?,?,?,?,?,?)" : "(?,?,?,?,?,?,?,?)";
    }
    return all;
  }();
  if (n == 0) return Status::Ok();
  // Also keeps n within the array of statement texts.
  if (n > kEntriesPerInsert) return Status::Invalid("too many journal entries for one statement");
  auto s = c.stmt(sql[n].c_str());
  if (!s.ok()) return s.status();
  Statement& q = **s;
  // Parameters are bound by position, so the order of the add calls must follow the column list,
  // entry after entry.
  for (std::size_t i = 0; i < n; ++i) {
    const Entry& e = *entries[i];
    q.add(e.seq).add(e.at).add(e.kind).add(e.ref);
    q.addBlob(e.body.data(), e.body.size()).addBlob(e.prevHash.data(), e.prevHash.size());
    q.addBlob(e.hash.data(), e.hash.size()).addBlob(e.signature.data(), e.signature.size());
  }
  return q.run();
}

// A `to` of zero or less reads through to the newest entry. Numbers absent from the table are
// simply absent from the result, so a caller that needs an unbroken sequence has to check seq
// itself.
Result<std::vector<Entry>> ReadEntries(Connection& c, std::int64_t from, std::int64_t to) {
  auto s = c.stmt(
      "SELECT seq, at, kind, ref, body, prev_hash, hash, signature FROM journal "
      "WHERE seq BETWEEN ?1 AND ?2 ORDER BY seq");
  if (!s.ok()) return s.status();
  (*s)->bind(1, from).bind(2, to > 0 ? to : INT64_MAX);
  std::vector<Entry> out;
  while ((*s)->step()) {
    const Statement& q = **s;
    Entry e;
    e.seq = q.int64(0);
    e.at = q.text(1);
    e.kind = q.text(2);
    e.ref = q.int64(3);
    e.body = q.blob(4);
    e.prevHash = q.blob(5);
    e.hash = q.blob(6);
    e.signature = q.blob(7);
    out.push_back(std::move(e));
  }
  Status st = (*s)->status();
  (*s)->reset();
  if (!st.ok()) return st;
  return out;
}

Result<std::int64_t> EntryCount(Connection& c) {
  auto s = c.stmt("SELECT count(*) FROM journal");
  if (!s.ok()) return s.status();
  const std::int64_t n = (*s)->step() ? (*s)->int64(0) : 0;
  Status st = (*s)->status();
  (*s)->reset();
  if (!st.ok()) return st;
  return n;
}

// An unknown scope gives an empty optional, while totals that cannot be parsed are an error, so
// damage does not pass for a scope that was never written.
Result<std::optional<Scope>> ReadScope(Connection& c, const std::string& scope) {
  auto s = c.stmt("SELECT day, day_from, head, totals FROM journal_totals WHERE scope = ?1");
  if (!s.ok()) return s.status();
  (*s)->bind(1, scope);
  std::optional<Scope> out;
  if ((*s)->step()) {
    Scope row;
    row.day = (*s)->text(0);
    row.dayFrom = (*s)->int64(1);
    row.head = (*s)->int64(2);
    // This return bypasses the reset further down, so it needs its own.
    if (!ParseTotals((*s)->blob(3), row.totals)) {
      (*s)->reset();
      return Status::Corrupt("the journal's running totals of \"" + scope + "\" are damaged");
    }
    out = std::move(row);
  }
  Status st = (*s)->status();
  (*s)->reset();
  if (!st.ok()) return st;
  return out;
}

Status PutScope(Connection& c, const std::string& scope, const Scope& row) {
  return PutScopes(c, {{&scope, &row}});
}

// Inserts new scopes and overwrites existing ones. The scopes of one call should be distinct:
// PostgreSQL refuses an upsert that touches the same row twice in one statement.
Status PutScopes(Connection& c,
                 const std::vector<std::pair<const std::string*, const Scope*>>& rows) {
  // As for the entries: one text per row count, kept for the program's run.
  static const auto* sql = [] {
    auto* all = new std::string[kEntriesPerInsert + 1];
    for (std::size_t n = 1; n <= kEntriesPerInsert; ++n) {
      std::string& s = all[n];
      s = "INSERT INTO journal_totals(scope, day, day_from, head, totals) VALUES ";
      for (std::size_t r = 0; r < n; ++r) s += r ? ",(?,?,?,?,?)" : "(?,?,?,?,?)";
      s += " ON CONFLICT(scope) DO UPDATE SET day = excluded.day, day_from = excluded.day_from, "
           "head = excluded.head, totals = excluded.totals";
    }
    return all;
  }();
  // Works in chunks: one row more than twice kEntriesPerInsert takes two full statements and one
  // of a single row. If a later chunk fails, the earlier ones have already run, so the caller's
  // transaction must hold them together.
  for (std::size_t first = 0; first < rows.size(); first += kEntriesPerInsert) {
    const std::size_t n = std::min(kEntriesPerInsert, rows.size() - first);
    auto s = c.stmt(sql[n].c_str());
    if (!s.ok()) return s.status();
    Statement& q = **s;
    // Declared outside the inner loop so that the bytes whose addresses go to addBlob still exist
    // when the statement runs.
    Bytes totals[kEntriesPerInsert];
    for (std::size_t i = 0; i < n; ++i) {
      const auto& [scope, row] = rows[first + i];
      totals[i] = TotalsBytes(row->totals);
      q.add(*scope).add(row->day).add(row->dayFrom).add(row->head);
      q.addBlob(totals[i].data(), totals[i].size());
    }
    if (Status st = q.run(); !st.ok()) return st;
  }
  return Status::Ok();
}

// Collects the names first and finishes that statement, then reads each scope through ReadScope,
// which also checks its totals. One damaged scope fails the whole call.
Result<std::vector<std::pair<std::string, Scope>>> ReadScopes(Connection& c) {
  auto s = c.stmt("SELECT scope FROM journal_totals ORDER BY scope");
  if (!s.ok()) return s.status();
  std::vector<std::string> names;
  while ((*s)->step()) names.push_back((*s)->text(0));
  Status st = (*s)->status();
  (*s)->reset();
  if (!st.ok()) return st;
  std::vector<std::pair<std::string, Scope>> out;
  for (const std::string& name : names) {
    auto row = ReadScope(c, name);
    if (!row.ok()) return row.status();
    // A name whose row is no longer found is left out.
    if (*row) out.emplace_back(name, **row);
  }
  return out;
}

// Loads the heads in number order, which ReadLines depends on, and then the lines of the same
// range. Both parts use the same bounds, with a `to` of zero or less meaning no upper limit.
Result<std::vector<TransactionRow>> StoredTransactions(Connection& c, std::int64_t from,
                                                       std::int64_t to) {
  // Adjusted before either query, because ReadLines binds the value as it gets it.
  if (to <= 0) to = INT64_MAX;
  auto s = c.stmt("SELECT " JOURNAL_TRANSACTION_COLUMNS
                  " FROM transactions WHERE number BETWEEN ?1 AND ?2 ORDER BY number");
  if (!s.ok()) return s.status();
  (*s)->bind(1, from).bind(2, to);
  std::vector<TransactionRow> rows;
  while ((*s)->step()) rows.push_back(ReadTransactionHead(**s));
  Status st = (*s)->status();
  (*s)->reset();
  if (!st.ok()) return st;
  if (Status l = ReadLines(c, rows, from, to); !l.ok()) return l;
  return rows;
}

// A range of one number, so the row comes with its lines; an unknown number gives an empty
// optional.
Result<std::optional<TransactionRow>> StoredTransaction(Connection& c, std::int64_t number) {
  auto rows = StoredTransactions(c, number, number);
  if (!rows.ok()) return rows.status();
  if (rows->empty()) return std::optional<TransactionRow>();
  return std::optional<TransactionRow>(std::move(rows->front()));
}

// Returns heads without lines, which is enough for Count. Such rows do not suit RecordDigest or
// FirstDifference, where the missing lines would count as a difference. Here `to` is used as
// given, so zero does not mean an open end as it does in StoredTransactions.
Result<std::vector<TransactionRow>> TillTransactions(Connection& c, const std::string& till,
                                                     std::int64_t from, std::int64_t to) {
  auto s = c.stmt("SELECT " JOURNAL_TRANSACTION_COLUMNS
                  " FROM transactions WHERE number BETWEEN ?1 AND ?2 AND till = ?3 "
                  "ORDER BY number");
  if (!s.ok()) return s.status();
  (*s)->bind(1, from).bind(2, to).bind(3, till);
  std::vector<TransactionRow> rows;
  while ((*s)->step()) rows.push_back(ReadTransactionHead(**s));
  Status st = (*s)->status();
  (*s)->reset();
  if (!st.ok()) return st;
  return rows;
}

// The fixed id 1 keeps the table at a single row: each check replaces the one before, and no
// history builds up.
Status PutLastCheck(Connection& c, const CheckRow& row) {
  auto s = c.stmt(
      "INSERT INTO journal_checks(id, at, entries, sound, what) VALUES(1, ?1, ?2, ?3, ?4) "
      "ON CONFLICT(id) DO UPDATE SET at = excluded.at, entries = excluded.entries, "
      "sound = excluded.sound, what = excluded.what");
  if (!s.ok()) return s.status();
  (*s)->add(row.at)
      .add(row.entries)
      .add(static_cast<std::int64_t>(row.sound ? 1 : 0))
      .add(row.what);
  return (*s)->run();
}

// Empty until a first check has been stored.
Result<std::optional<CheckRow>> LastCheck(Connection& c) {
  auto s = c.stmt("SELECT at, entries, sound, what FROM journal_checks WHERE id = 1");
  if (!s.ok()) return s.status();
  std::optional<CheckRow> out;
  if ((*s)->step())
    out = CheckRow{(*s)->text(0), (*s)->int64(1), (*s)->int64(2) != 0, (*s)->text(3)};
  Status st = (*s)->status();
  (*s)->reset();
  if (!st.ok()) return st;
  return out;
}

}  // namespace orvo::journal
