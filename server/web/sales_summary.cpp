// Sums of a day's transactions, and local days against the UTC times the server stores.
#include "web/sales_summary.h"

#include <cstdio>

namespace orvo::web {
namespace {

// Converts between stored UTC times and the local days and hours of the server's time zone, and
// sums transactions into figures. ParseUtc and ParseDay check the shape of a text first; when they
// refuse it, the conversion built on them returns -1 or an empty string. Summarise feeds each
// transaction through Add once per breakdown, and LocalHour picks its hour slot. Nothing is kept
// between calls.
bool ParseUtc(const std::string& utc, std::time_t& out) {
  std::tm tm{};
  char z = 0;
  if (utc.size() != 20 ||
      std::sscanf(utc.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c", &tm.tm_year, &tm.tm_mon, &tm.tm_mday,
                  &tm.tm_hour, &tm.tm_min, &tm.tm_sec, &z) != 7 ||
      z != 'Z')
    return false;
  tm.tm_year -= 1900;
  tm.tm_mon -= 1;
  out = timegm(&tm);
  return true;
}

bool ParseDay(const std::string& day, std::tm& tm) {
  tm = {};
  char tail = 0;
  // The %c picks up anything after the day, so exactly three conversions means the text ended
  // there.
  if (day.size() != 10 ||
      std::sscanf(day.c_str(), "%4d-%2d-%2d%c", &tm.tm_year, &tm.tm_mon, &tm.tm_mday, &tail) != 3)
    return false;
  if (tm.tm_year < 1970 || tm.tm_year > 9999 || tm.tm_mon < 1 || tm.tm_mon > 12 || tm.tm_mday < 1 ||
      tm.tm_mday > 31)
    return false;
  tm.tm_year -= 1900;
  tm.tm_mon -= 1;
  return true;
}

std::string DayText(const std::tm& tm) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
  return buf;
}

void Add(SalesFigure& f, const TransactionRow& t) {
  if (t.refund) {
    ++f.refunds;
    // Refunds are subtracted here: a sale of 10 and a refund of 4 leave takings of 6.
    f.takings -= t.grandTotal;
  } else {
    ++f.sales;
    f.takings += t.grandTotal;
  }
}

void Add(SalesFigure& f, const SalesSums& g) {
  f.sales += static_cast<int>(g.sales);
  f.refunds += static_cast<int>(g.refunds);
  f.takings += g.takings;
}

}  // namespace

int LocalHour(const std::string& utc) {
  std::time_t t = 0;
  if (!ParseUtc(utc, t)) return -1;
  std::tm tm{};
  localtime_r(&t, &tm);
  return tm.tm_hour;
}

std::string LocalDate(const std::string& utc) {
  std::time_t t = 0;
  if (!ParseUtc(utc, t)) return {};
  std::tm tm{};
  localtime_r(&t, &tm);
  return DayText(tm);
}

std::string LocalMidnightUtc(const std::string& day, int addDays) {
  std::tm tm{};
  if (!ParseDay(day, tm)) return {};
  // mktime carries day overflow, so January 31 plus 1 becomes February 1.
  tm.tm_mday += addDays;
  // -1 makes mktime work out whether daylight saving applies on that date.
  tm.tm_isdst = -1;
  const std::time_t t = std::mktime(&tm);
  std::tm utc{};
  gmtime_r(&t, &utc);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return buf;
}

std::string AddDays(const std::string& day, int days) {
  std::tm tm{};
  if (!ParseDay(day, tm)) return {};
  tm.tm_mday += days;
  tm.tm_hour = 12;  // away from daylight-saving edges
  tm.tm_isdst = -1;
  std::mktime(&tm);
  return DayText(tm);
}

std::string LocalToday() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  return DayText(tm);
}

SalesSummary Summarise(const std::vector<TransactionRow>& transactions) {
  SalesSummary s;
  for (const TransactionRow& t : transactions) {
    Add(s.total, t);
    Add(s.byTill[t.computer], t);
    Add(s.byPayment[t.paymentType], t);
    Add(s.byOperator[t.clerk], t);
    const int hour = LocalHour(t.committedAt);
    // A transaction with an unreadable time still counts in the other figures, so the hours can
    // sum to less than the total.
    if (hour >= 0) Add(s.byHour[static_cast<std::size_t>(hour)], t);
  }
  return s;
}

SalesSummary SummaryOfSums(const std::vector<SalesSums>& each) {
  SalesSummary s;
  for (const SalesSums& g : each) {
    Add(s.total, g);
    Add(s.byTill[g.till], g);
    Add(s.byPayment[g.payment], g);
    Add(s.byOperator[g.clerk], g);
    // A minute is inside one local hour in every zone (their offsets are whole minutes).
    const int hour = LocalHour(g.minute + ":00Z");
    if (hour >= 0) Add(s.byHour[static_cast<std::size_t>(hour)], g);
  }
  return s;
}

}  // namespace orvo::web
