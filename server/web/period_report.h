// The figures of a period of sales, summed by the database: takings by day, hour, till,
// operator, payment type, category and item; tax per rate, discounts, refunds, cost and margin.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/status.h"
#include "store/connection.h"

namespace orvo::web {

// Sales less refunds, for one key of a grouping. Amounts of refunds count against takings.
struct ReportFigure {
  std::string key;
  std::int64_t sales = 0, refunds = 0;
  double takings = 0;
};

struct ReportTotals {
  std::int64_t sales = 0, refunds = 0;
  double salesAmount = 0, refundsAmount = 0;  // grand totals, both positive
  double takings = 0;                         // sales less refunds
  double tax1 = 0, tax2 = 0;                  // collected: of sales less of refunds
  double discounts = 0;                       // given on sales less those refunded
  // Over the lines whose item had a cost price (net of refunds).
  std::int64_t costedLines = 0, lines = 0;
  double costedTakings = 0, cost = 0;
  double margin() const { return costedTakings - cost; }
};

struct ItemFigure {
  std::int64_t item = 0;
  std::string description;
  int category = -1;                    // -1: the item is no longer on file
  std::int64_t sold = 0, refunded = 0;  // lines, one unit each
  double takings = 0, cost = 0;
  bool costed = false;  // some line had a cost price
};

// A till's own figures for the period (a day: its day report).
struct TillFigure {
  std::string till;
  std::int64_t sales = 0, refunds = 0;
  double salesAmount = 0, refundsAmount = 0, takings = 0, tax1 = 0, tax2 = 0;
  std::int64_t firstNumber = 0, lastNumber = 0;
  std::vector<ReportFigure> byPayment;
};

struct PeriodReport {
  std::string fromDay, toDay;  // local days, both included
  ReportTotals totals;
  std::vector<ReportFigure> byDay;   // every day of the period, in order
  std::vector<ReportFigure> byHour;  // 24 local hours "00".."23"
  std::vector<ReportFigure> byOperator, byPayment, byCategory;
  std::vector<TillFigure> byTill;
  std::vector<ItemFigure> byItem;  // takings first
};

// The longest period one report covers.
constexpr int kMaxReportDays = 400;

// The report of local days `fromDay`..`toDay` ("yyyy-mm-dd", both included).
Result<PeriodReport> ReportPeriod(Connection& c, const std::string& fromDay,
                                  const std::string& toDay);

}  // namespace orvo::web
