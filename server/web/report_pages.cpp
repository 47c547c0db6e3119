// The reports of a period, and each of their tables as CSV.
#include <optional>

#include "csv/csv_reader.h"
#include "pdf/table_pdf.h"
#include "shop/operator_store.h"
#include "shop/transaction_page.h"
#include "shop/transaction_store.h"
#include "web/report_tables.h"
#include "web/sales_summary.h"
#include "web/transactions_csv.h"
#include "web/web_context.h"

namespace orvo::web {
namespace {

// Monday of the week of `day`.
std::string WeekStart(const std::string& day) {
  // The weekday comes from mktime, which fills tm_wday with Sunday as 0. Adding 6 modulo 7 turns
  // that into days since Monday. For 2024-05-15, a Wednesday, tm_wday is 3 and (3 + 6) % 7 steps
  // back 2 days to the 13th; a Sunday steps back 6 days, so it ends its week.
  std::tm tm{};
  // Text that does not hold three numbers comes back unchanged instead of being turned into some
  // date.
  if (std::sscanf(day.c_str(), "%4d-%2d-%2d", &tm.tm_year, &tm.tm_mon, &tm.tm_mday) != 3)
    return day;
  // sscanf stored calendar numbers, while struct tm counts years from 1900 and months from 0.
  tm.tm_year -= 1900;
  tm.tm_mon -= 1;
  // Noon keeps the date from slipping to a neighbouring day where the clock changes around
  // midnight; tm_isdst -1 leaves it to mktime whether summer time applies.
  tm.tm_hour = 12;
  tm.tm_isdst = -1;
  std::mktime(&tm);
  return AddDays(day, -((tm.tm_wday + 6) % 7));
}

// The period the request asks for: from/to days, or period=day|week|month around `day`.
void PeriodOf(const httplib::Request& req, std::string& from, std::string& to) {
  // A named period wins over from/to: week and month overwrite both, and day sets both to `day`.
  // The from/to fields count only when period is absent or some other word.
  const std::string period = Param(req, "period");
  std::string day = Param(req, "day");
  if (day.empty()) day = LocalToday();
  from = Param(req, "from");
  to = Param(req, "to");
  if (period == "week") {
    from = WeekStart(day);
    to = AddDays(from, 6);
  } else if (period == "month") {
    // The first eight characters, "2024-02-", are kept and the day replaced. 31 days after any
    // first of a month lies in the next month: 2024-02-01 gives 2024-03-03, cut back to
    // 2024-03-01, and one day less is 2024-02-29. Month lengths and leap years need no table.
    from = day.substr(0, 8) + "01";
    to = AddDays(AddDays(from, 31).substr(0, 8) + "01", -1);
  } else if (period == "day" || (from.empty() && to.empty())) {
    // With neither end given the report is of `day`, which is today unless the request names one.
    // Below, a single given end stands for both, making a period of one day.
    from = to = day;
  } else if (to.empty()) {
    to = from;
  } else if (from.empty()) {
    from = to;
  }
}

// Shared by the page, the table CSVs and the PDF, so that all three show the same figures. `from`
// and `to` are filled before anything can fail, because the callers put them back into the form on
// their error page.
Result<std::vector<ReportTable>> Tables(WebContext& c, const httplib::Request& req,
                                        PeriodReport& report, std::string& from, std::string& to) {
  PeriodOf(req, from, to);
  auto db = c.reader();
  auto r = ReportPeriod(*db, from, to);
  if (!r.ok()) return r.status();
  report = std::move(*r);
  std::map<int, std::string> names;
  // Names are an extra: if the operators cannot be read, the map stays empty and the report still
  // goes out with bare operator numbers.
  if (auto ops = AllOperators(*db, c.vault); ops.ok())
    for (const OperatorRow& op : *ops) names[op.number] = op.name;
  return ReportTables(report, names);
}

// GET /reports
void GetReports(WebContext& c, const httplib::Request& req, httplib::Response& res,
                const Session& s) {
  Frame f = FrameFor(s, "Reports", "/reports");
  PeriodReport report;
  std::string from, to;
  auto tables = Tables(c, req, report, from, to);
  if (!tables.ok()) {
    f.error = tables.status().message();
    // A refused period is the request's fault and answers 400; other failures, such as one of the
    // database, answer 500. The other handlers here make the same distinction.
    const bool bad = tables.status().code() == Status::Code::kInvalid;
    return SendPage(res, Page(f, RenderReportForm(from, to)), bad ? 400 : 500);
  }
  f.title = from == to ? "Report of " + from : "Report of " + from + " to " + to;
  // RenderReport writes the charts only as canvas elements carrying data attributes; these scripts
  // are loaded just for a report that succeeded, not for the error page above.
  f.scripts = {"/static/chart.min.js", "/static/sales-chart.js"};
  SendPage(res, Page(f, RenderReport(report, *tables)));
}

// GET /reports/NAME.csv
void GetReportCsv(WebContext& c, const httplib::Request& req, httplib::Response& res,
                  const Session& s) {
  PeriodReport report;
  std::string from, to;
  auto tables = Tables(c, req, report, from, to);
  if (!tables.ok()) {
    Frame f = FrameFor(s, "Reports", "/reports");
    f.error = tables.status().message();
    const bool bad = tables.status().code() == Status::Code::kInvalid;
    return SendPage(res, Page(f, RenderReportForm(from, to)), bad ? 400 : 500);
  }
  // The table's name is cut out of the path: 9 characters for "/reports/" and 4 for ".csv".
  // "/reports/days.csv" has 17 characters, which leaves 4, "days". The arithmetic relies on
  // ReportRoutes sending only paths of that shape here.
  const std::string name = req.path.substr(9, req.path.size() - 9 - 4);  // /reports/ .csv
  // The whole report is computed for each download and one table picked from it, so a CSV cannot
  // follow other rules than the page.
  for (const ReportTable& t : *tables) {
    if (t.name != name) continue;
    const std::string file = "report-" + t.name + "-" + from + (from == to ? "" : "-to-" + to);
    res.set_header("Content-Disposition", "attachment; filename=\"" + file + ".csv\"");
    res.set_header("Cache-Control", "no-store");
    return res.set_content(ReportTableCsv(t), "text/csv; charset=utf-8");
  }
  res.status = 404;
}

// GET /reports/day.pdf?day=: the day report to print beside the tills' closeouts.
void GetDayReportPdf(WebContext& c, const httplib::Request& req, httplib::Response& res,
                     const Session& s) {
  PeriodReport report;
  std::string from, to;
  auto tables = Tables(c, req, report, from, to);
  // Replacing the result by a status sends a longer period down the same error path as a failed
  // report. `doc` then stays empty.
  if (tables.ok() && from != to)
    tables = Status::Invalid("The day report covers one day (day=yyyy-mm-dd).");
  std::optional<pdf::PdfDocument> doc;
  if (tables.ok()) {
    doc.emplace();
    doc->title = "Day report of " + from;
    doc->subtitle = "The server's own figures, printed " + NowUtc() + " (UTC)";
    // Only the tables needed beside a closeout are printed, in the order ReportTables gives them.
    // The names must match those set there: a renamed table would silently drop out of the PDF.
    for (const ReportTable& t : *tables)
      if (t.name == "summary" || t.name == "tills" || t.name == "till-payments" ||
          t.name == "payments")
        doc->tables.push_back({t.title, t.headings, t.numeric, t.rows});
  }
  // Either the drawn PDF or the earlier failure ends up in `bytes`, so one check covers both the
  // report and the drawing.
  auto bytes = doc ? pdf::DrawTablesPdf(*doc) : Result<std::string>(tables.status());
  if (!bytes.ok()) {
    Frame f = FrameFor(s, "Reports", "/reports");
    f.error = bytes.status().message();
    const bool bad = bytes.status().code() == Status::Code::kInvalid;
    return SendPage(res, Page(f, RenderReportForm(from, to)), bad ? 400 : 500);
  }
  res.set_header("Content-Disposition", "inline; filename=\"day-report-" + from + ".pdf\"");
  res.set_header("Cache-Control", "no-store");
  res.set_content(*bytes, "application/pdf");
}

// GET /reports/transactions.csv: every sale and refund of the period, one a line, sent as it
// is read.
void GetTransactionsCsv(WebContext& c, const httplib::Request& req, httplib::Response& res,
                        const Session& s) {
  std::string from, to;
  PeriodOf(req, from, to);
  // The end is the midnight after the last day, so that day counts in full. For a single day the
  // two instants are therefore a day apart; without the extra day they would be equal and the
  // check below would refuse it.
  const std::string fromUtc = LocalMidnightUtc(from), toUtc = LocalMidnightUtc(to, 1);
  // A placeholder, as a Result needs a value or a status from the start; both branches below
  // replace it.
  Result<std::int64_t> through = Status::Invalid("");
  if (fromUtc.empty() || toUtc.empty() || toUtc <= fromUtc) {
    through =
        Status::Invalid("\"" + from + "\" to \"" + to + "\" is not a period of days (yyyy-mm-dd).");
  } else {
    // The reader lives only in this block and is given up before the streaming starts, so it is
    // not held through a long download.
    auto db = c.reader();
    through = NewestTransactionNumber(*db);
  }
  // Failures must be answered here, while a page and a status code can still be sent; after this
  // the response is set up as a download.
  if (!through.ok()) {
    Frame f = FrameFor(s, "Reports", "/reports");
    f.error = through.status().message();
    const bool bad = through.status().code() == Status::Code::kInvalid;
    return SendPage(res, Page(f, RenderReportForm(from, to)), bad ? 400 : 500);
  }
  const std::string file = "transactions-" + from + (from == to ? "" : "-to-" + to);
  res.set_header("Content-Disposition", "attachment; filename=\"" + file + ".csv\"");
  res.set_header("Cache-Control", "no-store");
  StreamTransactionsCsv(c, res, fromUtc, toUtc, *through);
}

}  // namespace

const std::vector<Route>& ReportRoutes() {
  static const std::vector<Route> routes = {
      {Method::kGet, "/reports", &GetReports, Right::kManage},
      {Method::kGet, "/reports/day.pdf", &GetDayReportPdf, Right::kManage},
      {Method::kGet, "/reports/transactions.csv", &GetTransactionsCsv, Right::kManage},
      {Method::kGet, "/reports/summary.csv", &GetReportCsv, Right::kManage},
      {Method::kGet, "/reports/days.csv", &GetReportCsv, Right::kManage},
      {Method::kGet, "/reports/hours.csv", &GetReportCsv, Right::kManage},
      {Method::kGet, "/reports/tills.csv", &GetReportCsv, Right::kManage},
      {Method::kGet, "/reports/till-payments.csv", &GetReportCsv, Right::kManage},
      {Method::kGet, "/reports/payments.csv", &GetReportCsv, Right::kManage},
      {Method::kGet, "/reports/operators.csv", &GetReportCsv, Right::kManage},
      {Method::kGet, "/reports/categories.csv", &GetReportCsv, Right::kManage},
      {Method::kGet, "/reports/items.csv", &GetReportCsv, Right::kManage},
  };
  return routes;
}

}  // namespace orvo::web
