// SQL of a period's page of transactions, its slices and its sums.
#include "shop/transaction_page.h"

#include "shop/field_sql.h"
#include "shop/transaction_fields.h"

namespace orvo {
namespace {

// The sums' columns: sales, refunds, the inconsistent and the takings, after the group's key.
#define SALES_SUMS                                                         \
  "sum(CASE WHEN kind = 'refund' THEN 0 ELSE 1 END), "                     \
  "sum(CASE WHEN kind = 'refund' THEN 1 ELSE 0 END), "                     \
  "sum(CASE WHEN inconsistent <> 0 THEN 1 ELSE 0 END), "                   \
  "sum(CASE WHEN kind = 'refund' THEN -grand_total ELSE grand_total END) " \
  "FROM transactions WHERE committed_at >= ?1 AND committed_at < ?2 "

// The first 16 characters of an ISO 8601 time reach to its minutes, YYYY-MM-DDTHH:MM. Grouping by
// minute alone fills till, payment and clerk with '', '' and 0, so that both statements have the
// same eight columns and SalesSumsBetween reads them alike. Refunds count against the takings: a
// sale of 50 and a refund of 20 give 30.
const char* SumsSql(SalesGroup by) {
  if (by == SalesGroup::kMinute)
    return "SELECT substr(committed_at, 1, 16), '', '', 0, " SALES_SUMS
           "GROUP BY substr(committed_at, 1, 16) ORDER BY 1";
  return "SELECT substr(committed_at, 1, 16), computer, payment_type, clerk, " SALES_SUMS
         "GROUP BY substr(committed_at, 1, 16), computer, payment_type, clerk ORDER BY 1, 2, 3, 4";
}

#undef SALES_SUMS

// Fills the heads only, so each row's lines stay empty; LinesOfTransactions reads those apart. An
// error midway returns the status and drops the rows read so far.
Result<std::vector<TransactionRow>> ReadHeads(Statement& q) {
  std::vector<TransactionRow> out;
  while (q.step()) {
    TransactionRow t;
    ReadFields(TransactionFields(), q, t);
    out.push_back(std::move(t));
  }
  if (!q.status().ok()) return q.status();
  q.reset();
  return out;
}

}  // namespace

// Runs one query per number and fills only item, description and total; the other members keep
// their defaults. The numbers should be distinct, since a repeated one appends its lines to the
// same entry again.
Result<std::map<std::int64_t, std::vector<TransactionLineRow>>> LinesOfTransactions(
    Connection& c, const std::vector<std::int64_t>& numbers) {
  std::map<std::int64_t, std::vector<TransactionLineRow>> out;
  for (const std::int64_t number : numbers) {
    auto s = c.stmt(
        "SELECT item, description, total FROM transaction_lines WHERE transaction_number = ?1 "
        "ORDER BY line");
    if (!s.ok()) return s.status();
    (*s)->bind(1, number);
    // Made before the first row is read, so a number without lines still has an entry, an empty
    // one.
    std::vector<TransactionLineRow>& lines = out[number];
    while ((*s)->step()) {
      TransactionLineRow l;
      l.item = (*s)->int64(0);
      l.description = (*s)->text(1);
      l.total = (*s)->real(2);
      lines.push_back(std::move(l));
    }
    if (!(*s)->status().ok()) return (*s)->status();
    (*s)->reset();
  }
  return out;
}

// The period includes fromUtc and excludes toUtc, so neighbouring periods never count a
// transaction twice. A minute without transactions has no row, and an empty period gives an empty
// vector.
Result<std::vector<SalesSums>> SalesSumsBetween(Connection& c, const std::string& fromUtc,
                                                const std::string& toUtc, SalesGroup by) {
  auto s = c.stmt(SumsSql(by));
  if (!s.ok()) return s.status();
  (*s)->bind(1, fromUtc).bind(2, toUtc);
  std::vector<SalesSums> out;
  while ((*s)->step()) {
    SalesSums g;
    g.minute = (*s)->text(0);
    g.till = (*s)->text(1);
    g.payment = (*s)->text(2);
    g.clerk = (*s)->int64(3);
    g.sales = (*s)->int64(4);
    g.refunds = (*s)->int64(5);
    g.inconsistent = (*s)->int64(6);
    g.takings = (*s)->real(7);
    out.push_back(std::move(g));
  }
  if (!(*s)->status().ok()) return (*s)->status();
  (*s)->reset();
  return out;
}

// With a limit of 50, an offset of 100 gives the 101st to 150th transaction of the period. The
// order is stated twice: inside it decides which numbers make the page, outside it sorts the rows,
// as IN keeps no order. A negative offset counts as 0.
Result<std::vector<TransactionRow>> TransactionPageBetween(Connection& c,
                                                           const std::string& fromUtc,
                                                           const std::string& toUtc,
                                                           bool onlyInconsistent,
                                                           std::int64_t offset, int limit) {
  // The page's numbers from the time index alone (the number is the row's key), or the few
  // inconsistent ones from theirs; then only those rows: a late page does not read every head
  // before it.
  static const std::string all =
      TransactionSelectSql() +
      "WHERE number IN (SELECT number FROM transactions WHERE committed_at >= ?1 AND "
      "committed_at < ?2 ORDER BY number LIMIT ?3 OFFSET ?4) ORDER BY number";
  static const std::string inconsistent =
      TransactionSelectSql() +
      "WHERE number IN (SELECT number FROM transactions WHERE inconsistent <> 0 AND "
      "committed_at >= ?1 AND committed_at < ?2 ORDER BY number LIMIT ?3 OFFSET ?4) "
      "ORDER BY number";
  auto s = c.stmt(onlyInconsistent ? inconsistent.c_str() : all.c_str());
  if (!s.ok()) return s.status();
  (*s)->bind(1, fromUtc)
      .bind(2, toUtc)
      .bind(3, static_cast<std::int64_t>(limit))
      .bind(4, offset < 0 ? std::int64_t{0} : offset);
  return ReadHeads(**s);
}

// Continues from a number instead of an offset: pass the last number read as after, and the next
// slice starts at the first one above it. With through held fixed, say at NewestTransactionNumber,
// transactions with higher numbers stored meanwhile stay out of the slices.
Result<std::vector<TransactionRow>> TransactionSliceBetween(Connection& c,
                                                            const std::string& fromUtc,
                                                            const std::string& toUtc,
                                                            std::int64_t after,
                                                            std::int64_t through, int limit) {
  static const std::string sql =
      TransactionSelectSql() +
      "WHERE number > ?3 AND number <= ?4 AND committed_at >= ?1 AND committed_at < ?2 "
      "ORDER BY number LIMIT ?5";
  auto s = c.stmt(sql.c_str());
  if (!s.ok()) return s.status();
  (*s)->bind(1, fromUtc)
      .bind(2, toUtc)
      .bind(3, after)
      .bind(4, through)
      .bind(5, static_cast<std::int64_t>(limit));
  return ReadHeads(**s);
}

// An empty table gives 0, which is below the lowest transaction number, 1; a slice through 0 that
// starts after 0 is then empty.
Result<std::int64_t> NewestTransactionNumber(Connection& c) {
  auto s = c.stmt("SELECT coalesce(max(number), 0) FROM transactions");
  if (!s.ok()) return s.status();
  std::int64_t newest = 0;
  if ((*s)->step()) newest = (*s)->int64(0);
  if (!(*s)->status().ok()) return (*s)->status();
  (*s)->reset();
  return newest;
}

}  // namespace orvo
