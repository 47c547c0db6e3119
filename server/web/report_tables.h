// A period report as named tables of texts: the report page and its CSV downloads show the
// same cells.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "web/period_report.h"

namespace orvo::web {

struct ReportTable {
  std::string name;   // in the CSV's address and file name
  std::string title;  // above the table
  std::vector<std::string> headings;
  std::vector<bool> numeric;  // per column
  std::vector<std::vector<std::string>> rows;
};

// summary, days, hours, tills, till-payments, payments, operators, categories, items.
std::vector<ReportTable> ReportTables(const PeriodReport& r,
                                      const std::map<int, std::string>& operatorNames);
// The table as CSV (a heading line, then its rows), UTF-8.
std::string ReportTableCsv(const ReportTable& t);
// The page body: the period form, the figures, the charts and every table with its CSV link.
std::string RenderReport(const PeriodReport& r, const std::vector<ReportTable>& tables);
// The period form alone (when the period asked for is refused).
std::string RenderReportForm(const std::string& fromDay, const std::string& toDay);

}  // namespace orvo::web
