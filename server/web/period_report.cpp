// Every figure is one grouped query over the period's rows (the transactions_by_time index);
// only the hour buckets are moved to local days and hours here, in at most 24 a day.
#include "web/period_report.h"

#include <algorithm>
#include <map>

#include "web/sales_summary.h"

namespace orvo::web {
namespace {

// A refund's amounts count against the period.
#define SIGNED(x) "CASE WHEN t.kind = 'refund' THEN -(" x ") ELSE (" x ") END"
// Three columns in a fixed order: sales, refunds, and takings with refunds subtracted. The
// coalesce is needed because a sum over no rows is NULL. Queries that put a key first find these
// at columns 1 to 3.
#define FIGURE_COLUMNS                                                \
  "coalesce(sum(CASE WHEN t.kind = 'sale' THEN 1 ELSE 0 END), 0), "   \
  "coalesce(sum(CASE WHEN t.kind = 'refund' THEN 1 ELSE 0 END), 0), " \
  "coalesce(sum(" SIGNED("t.grand_total") "), 0)"
// The start is included and the end is not, so adjoining periods never count a transaction twice.
// The spaces at both ends matter, because the text is joined directly to what stands before and
// after it.
#define IN_PERIOD " WHERE t.committed_at >= ?1 AND t.committed_at < ?2 "

// Expects the key in column 0 and FIGURE_COLUMNS right after it; a query with two key columns
// cannot use it.
ReportFigure ReadFigure(const Statement& s, std::string key) {
  return {std::move(key), s.int64(1), s.int64(2), s.real(3)};
}

// Has no key column, so the figures start at column 0. A sale of 100 and a refund of 30 give
// takings 70, salesAmount 100 and refundsAmount 30: the refund's own amount stays positive.
Status Totals(Connection& c, const std::string& from, const std::string& to, ReportTotals& out) {
  auto s = c.stmt(
      "SELECT " FIGURE_COLUMNS
      ", coalesce(sum(CASE WHEN t.kind = 'sale' THEN t.grand_total ELSE 0 END), 0), "
      "coalesce(sum(CASE WHEN t.kind = 'refund' THEN t.grand_total ELSE 0 END), 0), "
      "coalesce(sum(" SIGNED("t.total_tax1") "), 0), coalesce(sum(" SIGNED(
          "t.total_tax2") "), 0), coalesce(sum(" SIGNED("t.total_discount") "), 0) "
      "FROM transactions t" IN_PERIOD);
  if (!s.ok()) return s.status();
  (*s)->bind(1, from).bind(2, to);
  while ((*s)->step()) {  // to the end: a statement left on its row keeps its read open
    const Statement& r = **s;
    out.sales = r.int64(0);
    out.refunds = r.int64(1);
    out.takings = r.real(2);
    out.salesAmount = r.real(3);
    out.refundsAmount = r.real(4);
    out.tax1 = r.real(5);
    out.tax2 = r.real(6);
    out.discounts = r.real(7);
  }
  // step() returns false both at the end and on a failure, so only the status tells a complete
  // result from a broken one.
  if (!(*s)->status().ok()) return (*s)->status();
  auto l = c.stmt(
      "SELECT count(*), coalesce(sum(CASE WHEN l.cost <> 0 THEN 1 ELSE 0 END), 0), "
      "coalesce(sum(CASE WHEN l.cost <> 0 THEN " SIGNED("l.total") " ELSE 0 END), 0), "
      "coalesce(sum(" SIGNED("l.cost") "), 0) "
      "FROM transactions t JOIN transaction_lines l ON l.transaction_number = t.number" IN_PERIOD);
  if (!l.ok()) return l.status();
  (*l)->bind(1, from).bind(2, to);
  while ((*l)->step()) {
    out.lines = (*l)->int64(0);
    out.costedLines = (*l)->int64(1);
    out.costedTakings = (*l)->real(2);
    out.cost = (*l)->real(3);
  }
  return (*l)->status();
}

// One figure per value of `key` (an SQL text of the transactions row `t`).
Status Grouped(Statement* s, const std::string& from, const std::string& to,
               std::vector<ReportFigure>& out) {
  s->bind(1, from).bind(2, to);
  while (s->step()) out.push_back(ReadFigure(*s, s->text(0)));
  return s->status();
}

// Needs r.byDay filled with the period's days and r.byHour with 24 entries, as it only adds to
// entries that exist. ReportPeriod prepares both first.
Status ByHourBucket(Connection& c, const std::string& from, const std::string& to,
                    PeriodReport& r) {
  // The UTC hour; a whole-hour zone offset keeps each bucket inside one local hour.
  auto s = c.stmt("SELECT substr(t.committed_at, 1, 13), " FIGURE_COLUMNS
                  " FROM transactions t" IN_PERIOD "GROUP BY substr(t.committed_at, 1, 13)");
  if (!s.ok()) return s.status();
  std::vector<ReportFigure> buckets;
  if (Status st = Grouped(*s, from, to, buckets); !st.ok()) return st;
  std::map<std::string, std::size_t> dayIndex;
  for (std::size_t i = 0; i < r.byDay.size(); ++i) dayIndex[r.byDay[i].key] = i;
  for (const ReportFigure& b : buckets) {
    // The key is the first 13 characters, up to the hour, so the added text completes a UTC time.
    // With local time two hours ahead, the bucket of 23 UTC is added to the next day and to hour
    // 01.
    const std::string utc = b.key + ":00:00Z";
    const int hour = LocalHour(utc);
    auto day = dayIndex.find(LocalDate(utc));
    // A negative hour must be skipped before it is used as an index below. A bucket whose local
    // day is not in the report is left out too.
    if (hour < 0 || day == dayIndex.end()) continue;
    // Each bucket goes to both its day and its hour, so the two lists add up to the same sums.
    for (ReportFigure* f : {&r.byDay[day->second], &r.byHour[static_cast<std::size_t>(hour)]}) {
      f->sales += b.sales;
      f->refunds += b.refunds;
      f->takings += b.takings;
    }
  }
  return Status::Ok();
}

// Works in two passes: the first creates one figure per till, and the second attaches the payment
// types to those figures.
Status ByTill(Connection& c, const std::string& from, const std::string& to, PeriodReport& r) {
  auto s = c.stmt(
      "SELECT t.computer, " FIGURE_COLUMNS
      ", coalesce(sum(CASE WHEN t.kind = 'sale' THEN t.grand_total ELSE 0 END), 0), "
      "coalesce(sum(CASE WHEN t.kind = 'refund' THEN t.grand_total ELSE 0 END), 0), "
      "coalesce(sum(" SIGNED("t.total_tax1") "), 0), coalesce(sum(" SIGNED(
          "t.total_tax2") "), 0), min(t.number), max(t.number) "
      "FROM transactions t" IN_PERIOD "GROUP BY t.computer ORDER BY t.computer");
  if (!s.ok()) return s.status();
  (*s)->bind(1, from).bind(2, to);
  while ((*s)->step()) {
    const Statement& q = **s;
    TillFigure f;
    f.till = q.text(0);
    f.sales = q.int64(1);
    f.refunds = q.int64(2);
    f.takings = q.real(3);
    f.salesAmount = q.real(4);
    f.refundsAmount = q.real(5);
    f.tax1 = q.real(6);
    f.tax2 = q.real(7);
    f.firstNumber = q.int64(8);
    f.lastNumber = q.int64(9);
    r.byTill.push_back(std::move(f));
  }
  if (!(*s)->status().ok()) return (*s)->status();
  auto p =
      c.stmt("SELECT t.computer, t.payment_type, " FIGURE_COLUMNS " FROM transactions t" IN_PERIOD
             "GROUP BY t.computer, t.payment_type ORDER BY t.computer, t.payment_type");
  if (!p.ok()) return p.status();
  (*p)->bind(1, from).bind(2, to);
  while ((*p)->step()) {
    const std::string till = (*p)->text(0);
    auto it = std::find_if(r.byTill.begin(), r.byTill.end(),
                           [&](const TillFigure& f) { return f.till == till; });
    // A payment row is dropped when the first pass gave no figure for its till.
    if (it == r.byTill.end()) continue;
    // Till and payment type take columns 0 and 1, so the figures start at 2 and ReadFigure does
    // not fit.
    ReportFigure f{(*p)->text(1), (*p)->int64(2), (*p)->int64(3), (*p)->real(4)};
    it->byPayment.push_back(std::move(f));
  }
  return (*p)->status();
}

// Counts lines, not units: a sale line of three pieces adds 1 to sold. The left join keeps lines
// whose item is gone, with category -1. max() picks a single description when an item was sold
// under several. ORDER BY 6 means the sixth column, the takings, so moving columns changes the
// order.
Status ByItem(Connection& c, const std::string& from, const std::string& to, PeriodReport& r) {
  auto s = c.stmt(
      "SELECT l.item, max(l.description), coalesce(max(i.category), -1), "
      "coalesce(sum(CASE WHEN t.kind = 'sale' THEN 1 ELSE 0 END), 0), "
      "coalesce(sum(CASE WHEN t.kind = 'refund' THEN 1 ELSE 0 END), 0), "
      "coalesce(sum(" SIGNED("l.total") "), 0), coalesce(sum(" SIGNED("l.cost") "), 0), "
      "coalesce(sum(CASE WHEN l.cost <> 0 THEN 1 ELSE 0 END), 0) "
      "FROM transactions t JOIN transaction_lines l ON l.transaction_number = t.number "
      "LEFT JOIN items i ON i.number = l.item" IN_PERIOD
      "GROUP BY l.item ORDER BY 6 DESC, l.item");
  if (!s.ok()) return s.status();
  (*s)->bind(1, from).bind(2, to);
  std::map<int, ReportFigure> categories;
  while ((*s)->step()) {
    const Statement& q = **s;
    ItemFigure f;
    f.item = q.int64(0);
    f.description = q.text(1);
    f.category = static_cast<int>(q.int64(2));
    f.sold = q.int64(3);
    f.refunded = q.int64(4);
    f.takings = q.real(5);
    f.cost = q.real(6);
    // One line with a cost is enough to mark the item as costed.
    f.costed = q.int64(7) > 0;
    ReportFigure& cat = categories[f.category];
    cat.sales += f.sold;
    cat.refunds += f.refunded;
    cat.takings += f.takings;
    // f is moved away here, so the category sums above have to be taken first.
    r.byItem.push_back(std::move(f));
  }
  // The map is ordered by category number, so the items no longer on file, at -1, come first.
  for (auto& [number, f] : categories) {
    f.key = number < 0 ? "(no longer on file)" : std::to_string(number);
    r.byCategory.push_back(std::move(f));
  }
  return (*s)->status();
}

}  // namespace

Result<PeriodReport> ReportPeriod(Connection& c, const std::string& fromDay,
                                  const std::string& toDay) {
  // The end is the midnight after toDay, so the last day counts in full and the same day given
  // twice covers one day. An empty result marks a text that is not a day.
  const std::string from = LocalMidnightUtc(fromDay), to = LocalMidnightUtc(toDay, 1);
  if (from.empty()) return Status::Invalid("\"" + fromDay + "\" is not a day (yyyy-mm-dd).");
  if (to.empty()) return Status::Invalid("\"" + toDay + "\" is not a day (yyyy-mm-dd).");
  if (to <= from) return Status::Invalid("The period ends before it starts.");
  PeriodReport r;
  r.fromDay = fromDay;
  r.toDay = toDay;
  // Compares days as text, which works because yyyy-mm-dd sorts in date order. Days without sales
  // get an entry too, so they show as zero.
  for (std::string d = fromDay; d <= toDay; d = AddDays(d, 1)) {
    // Tested before the day is added, so exactly kMaxReportDays days pass and one more is refused,
    // before any query runs.
    if (static_cast<int>(r.byDay.size()) >= kMaxReportDays)
      return Status::Invalid("A report covers at most " + std::to_string(kMaxReportDays) +
                             " days.");
    r.byDay.push_back({d});
  }
  for (int h = 0; h < 24; ++h) r.byHour.push_back({(h < 10 ? "0" : "") + std::to_string(h)});
  Status st = Totals(c, from, to, r.totals);
  // Each step runs only if those before it succeeded, so the first error is the one returned and
  // the partly filled report is dropped.
  if (st.ok()) st = ByHourBucket(c, from, to, r);
  if (st.ok()) {
    // The cast makes only the key text; grouping and order still use the stored clerk.
    auto s = c.stmt("SELECT CAST(t.clerk AS TEXT), " FIGURE_COLUMNS " FROM transactions t" IN_PERIOD
                    "GROUP BY t.clerk ORDER BY t.clerk");
    st = s.ok() ? Grouped(*s, from, to, r.byOperator) : s.status();
  }
  if (st.ok()) {
    auto s = c.stmt("SELECT t.payment_type, " FIGURE_COLUMNS " FROM transactions t" IN_PERIOD
                    "GROUP BY t.payment_type ORDER BY t.payment_type");
    st = s.ok() ? Grouped(*s, from, to, r.byPayment) : s.status();
  }
  if (st.ok()) st = ByTill(c, from, to, r);
  if (st.ok()) st = ByItem(c, from, to, r);
  if (!st.ok()) return st;
  return r;
}

}  // namespace orvo::web
