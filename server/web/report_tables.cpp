// The period report's tables, their HTML with charts, and their CSV.
#include "web/report_tables.h"

#include "csv/csv_reader.h"
#include "csv/spreadsheet_csv.h"
#include "web/html.h"

namespace orvo::web {
namespace {

std::string Count(std::int64_t n) { return std::to_string(n); }

// Common shape for the groupings that have a key, two counts and takings. The flags in `numeric`
// pair with the headings by position, so a new column needs an entry in both and in each row.
ReportTable FigureTable(std::string name, std::string title, std::string keyHeading,
                        const std::vector<ReportFigure>& figures) {
  ReportTable t{std::move(name),
                std::move(title),
                {std::move(keyHeading), "Sales", "Refunds", "Takings"},
                {false, true, true, true},
                {}};
  for (const ReportFigure& f : figures)
    t.rows.push_back({f.key, Count(f.sales), Count(f.refunds), Money(f.takings)});
  return t;
}

// The figures travel to the chart script as data attributes, labels and values collected in one
// pass in the order given: keys "09" and "10" give the labels "09,10". `id` and `kind` are written
// unescaped, so callers pass fixed texts.
std::string Canvas(const std::string& id, const std::string& title, const std::string& kind,
                   const std::vector<ReportFigure>& figures) {
  std::string labels, values;
  for (const ReportFigure& f : figures) {
    labels += (labels.empty() ? "" : ",") + f.key;
    values += (values.empty() ? "" : ",") + Money(f.takings);
  }
  return "<div class=\"chart\"><canvas id=\"" + id + "\" class=\"takings\" data-kind=\"" + kind +
         "\" data-title=\"" + Escape(title) + "\" data-labels=\"" + Escape(labels) +
         "\" data-values=\"" + Escape(values) + "\" aria-label=\"" + Escape(title) +
         "\" role=\"img\"></canvas></div>";
}

// The ampersand is already an HTML entity, so the result belongs straight in an attribute; passing
// it through Escape would spoil the link.
std::string Query(const PeriodReport& r) { return "from=" + r.fromDay + "&amp;to=" + r.toDay; }

// The table's name serves as anchor, as CSV address and as data attribute, and is written
// unescaped: it has to stay a plain fixed word, as ReportTables sets it.
std::string TableHtml(const PeriodReport& r, const ReportTable& t) {
  std::string out = "<h2 id=\"" + t.name + "\">" + Escape(t.title) + " <small><a href=\"/reports/" +
                    t.name + ".csv?" + Query(r) + "\">CSV</a></small></h2>";
  // The heading and its CSV link stay even when there is nothing to show.
  if (t.rows.empty()) return out + "<p class=\"muted\">None in this period.</p>";
  out += "<div class=\"scroll\"><table class=\"report\" data-table=\"" + t.name + "\"><tr>";
  // `numeric` is indexed by column without a check, here and for the cells below, so it must be at
  // least as long as the headings and every row.
  for (std::size_t i = 0; i < t.headings.size(); ++i)
    out +=
        std::string(t.numeric[i] ? "<th class=\"num\">" : "<th>") + Escape(t.headings[i]) + "</th>";
  out += "</tr>";
  // A long table (the items of a month) is cut on the page; its CSV has every row.
  constexpr std::size_t kPageRows = 100;
  // With 250 rows the loop stops after 100 and the note below names both numbers; with exactly 100
  // all are shown and no note appears.
  for (std::size_t n = 0; n < t.rows.size() && n < kPageRows; ++n) {
    const auto& row = t.rows[n];
    out += "<tr>";
    for (std::size_t i = 0; i < row.size(); ++i)
      out += std::string(t.numeric[i] ? "<td class=\"num\">" : "<td>") + Escape(row[i]) + "</td>";
    out += "</tr>";
  }
  out += "</table></div>";
  if (t.rows.size() > kPageRows)
    out += "<p class=\"muted\">The first " + std::to_string(kPageRows) + " of " +
           std::to_string(t.rows.size()) + " rows; the CSV has them all.</p>";
  return out;
}

}  // namespace

// The order of the pushes is the order on the page and in the PDF. The names are keys too:
// GetReportCsv finds a table by name and GetDayReportPdf chooses by it, so renaming one means
// changing those places and ReportRoutes.
std::vector<ReportTable> ReportTables(const PeriodReport& r,
                                      const std::map<int, std::string>& operatorNames) {
  std::vector<ReportTable> out;
  const ReportTotals& x = r.totals;
  ReportTable summary{"summary", "Summary", {"Figure", "Amount"}, {false, true}, {}};
  // The last four rows cover only lines with a cost price, so the margin is not takings less cost
  // of the whole period. With 10 lines of which 8 are costed, takings of 80 and a cost of 50 on
  // those 8 give a margin of 30, whatever the other 2 brought in.
  summary.rows = {
      {"Sales", Count(x.sales)},
      {"Sales amount", Money(x.salesAmount)},
      {"Refunds", Count(x.refunds)},
      {"Refunds amount", Money(x.refundsAmount)},
      {"Takings", Money(x.takings)},
      {"Tax 1 collected", Money(x.tax1)},
      {"Tax 2 collected", Money(x.tax2)},
      {"Discounts given", Money(x.discounts)},
      {"Lines", Count(x.lines)},
      {"Lines with a cost price", Count(x.costedLines)},
      {"Takings of those lines", Money(x.costedTakings)},
      {"Cost of those lines", Money(x.cost)},
      {"Margin of those lines", Money(x.margin())},
  };
  out.push_back(std::move(summary));
  out.push_back(FigureTable("days", "Takings by day", "Day", r.byDay));
  std::vector<ReportFigure> hours;
  // Quiet hours are left out of the table, while the chart gets all of byHour. The counts decide
  // and not the takings, so an hour whose sale was fully refunded still shows, with takings of
  // zero. The key "09" becomes "09:00".
  for (const ReportFigure& f : r.byHour)
    if (f.sales || f.refunds) hours.push_back({f.key + ":00", f.sales, f.refunds, f.takings});
  out.push_back(FigureTable("hours", "Takings by hour", "Hour", hours));
  ReportTable tills{"tills",
                    r.fromDay == r.toDay ? "Day report per till" : "Per till",
                    {"Till", "Sales", "Sales amount", "Refunds", "Refunds amount", "Takings",
                     "Tax 1", "Tax 2", "First number", "Last number"},
                    {false, true, true, true, true, true, true, true, true, true},
                    {}};
  ReportTable tillPayments{"till-payments",
                           "Per till and payment type",
                           {"Till", "Payment type", "Sales", "Refunds", "Takings"},
                           {false, false, true, true, true},
                           {}};
  // Both till tables are filled in one pass and so list the tills in the same order. A till
  // without payment figures has a row in the first table and none in the second.
  for (const TillFigure& f : r.byTill) {
    tills.rows.push_back({f.till, Count(f.sales), Money(f.salesAmount), Count(f.refunds),
                          Money(f.refundsAmount), Money(f.takings), Money(f.tax1), Money(f.tax2),
                          Count(f.firstNumber), Count(f.lastNumber)});
    for (const ReportFigure& p : f.byPayment)
      tillPayments.rows.push_back(
          {f.till, p.key, Count(p.sales), Count(p.refunds), Money(p.takings)});
  }
  out.push_back(std::move(tills));
  out.push_back(std::move(tillPayments));
  out.push_back(FigureTable("payments", "Takings by payment type", "Payment type", r.byPayment));
  // A copy, since the names are added to the keys and the report itself must stay as it was
  // computed.
  std::vector<ReportFigure> ops = r.byOperator;
  for (ReportFigure& f : ops) {
    // The key is the operator's number as text. Key "7" finds entry 7 and becomes the number, a
    // space and the name; a number without an entry stays as it is, so its takings are still
    // listed.
    auto it = operatorNames.find(std::atoi(f.key.c_str()));
    if (it != operatorNames.end()) f.key += " " + it->second;
  }
  out.push_back(FigureTable("operators", "Takings by operator", "Operator", ops));
  out.push_back(
      FigureTable("categories", "Takings by category (line totals)", "Category", r.byCategory));
  // The description is the only text column. Rows keep the order of byItem, so what the page cuts
  // off after 100 rows is the tail of that order.
  ReportTable items{
      "items",
      "Takings by item (line totals)",
      {"Item", "Description", "Category", "Sold", "Refunded", "Takings", "Cost", "Margin"},
      {true, false, true, true, true, true, true, true},
      {}};
  // Unknown is shown as an empty cell, not as a number: no category for an item no longer on file
  // (-1), and no cost or margin where no line had a cost price. A cost of zero there would make
  // the whole takings look like profit.
  for (const ItemFigure& f : r.byItem)
    items.rows.push_back({Count(f.item), f.description,
                          f.category < 0 ? std::string() : std::to_string(f.category),
                          Count(f.sold), Count(f.refunded), Money(f.takings),
                          f.costed ? Money(f.cost) : std::string(),
                          f.costed ? Money(f.takings - f.cost) : std::string()});
  out.push_back(std::move(items));
  return out;
}

// Names in the rows (items, operators, categories, tills) come from imports and tills: a
// spreadsheet must not run one as a formula.
std::string ReportTableCsv(const ReportTable& t) {
  // The headings skip SpreadsheetCell because they are fixed texts from ReportTables; the cells of
  // the rows all go through it.
  std::string out = CsvLine(t.headings);
  std::vector<std::string> cells;
  for (const auto& row : t.rows) {
    cells.clear();
    for (const std::string& cell : row) cells.push_back(SpreadsheetCell(cell));
    out += CsvLine(cells);
  }
  return out;
}

// The form is sent with GET, so the period stands in the address and can be reloaded or
// bookmarked. The values are escaped because a refused period is shown again just as it was typed.
// The shortcuts send only `period`, which PeriodOf resolves around today.
std::string RenderReportForm(const std::string& fromDay, const std::string& toDay) {
  return "<form class=\"search\" method=\"get\" action=\"/reports\"><label>From <input "
         "type=\"date\" name=\"from\" value=\"" +
         Escape(fromDay) + "\"></label><label>To <input type=\"date\" name=\"to\" value=\"" +
         Escape(toDay) +
         "\"></label><button type=\"submit\">Show</button> <a href=\"/reports?period=day\">Today"
         "</a> <a href=\"/reports?period=week\">This week</a> <a "
         "href=\"/reports?period=month\">This month</a></form>";
}

std::string RenderReport(const PeriodReport& r, const std::vector<ReportTable>& tables) {
  std::string out = RenderReportForm(r.fromDay, r.toDay);
  // The PDF is offered only for a single day, as GetDayReportPdf refuses anything longer.
  out += "<p>" +
         (r.fromDay == r.toDay ? "<a href=\"/reports/day.pdf?day=" + Escape(r.fromDay) +
                                     "\">Day report as PDF</a> &middot; "
                               : std::string()) +
         "<a href=\"/reports/transactions.csv?" + Query(r) +
         "\">Every sale and refund of the period (CSV)</a></p>";
  const ReportTotals& x = r.totals;
  // The margin card appears only when some line had a cost price; without one it would show a zero
  // that says nothing about the sales.
  out += "<div class=\"cards\"><div class=\"card\">Takings<b id=\"takings\">" + Money(x.takings) +
         "</b></div><div class=\"card\">Sales<b>" + Count(x.sales) +
         "</b></div><div class=\"card\">Refunds<b>" + Count(x.refunds) + " (" +
         Money(x.refundsAmount) + ")</b></div><div class=\"card\">Tax collected<b>" +
         Money(x.tax1 + x.tax2) + "</b></div><div class=\"card\">Discounts<b>" +
         Money(x.discounts) + "</b></div>" +
         (x.costedLines
              ? "<div class=\"card\">Margin (costed lines)<b>" + Money(x.margin()) + "</b></div>"
              : std::string()) +
         "</div>";
  // A line needs at least two points, so a report of one day draws its day as a bar. The charts
  // read the figures of the report and not the tables, which is why the hours keep their empty
  // slots here.
  out += "<div class=\"charts\">" +
         Canvas("chart-days", "Takings by day", r.byDay.size() > 1 ? "line" : "bar", r.byDay) +
         Canvas("chart-hours", "Takings by hour", "bar", r.byHour) +
         Canvas("chart-payments", "Takings by payment type", "bar", r.byPayment) + "</div>";
  for (const ReportTable& t : tables) out += TableHtml(r, t);
  return out;
}

}  // namespace orvo::web
