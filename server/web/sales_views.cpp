// HTML of the sales page and the changes log.
#include "web/html.h"
#include "web/views.h"

namespace orvo::web {
namespace {

// Builds the sales page and the changes log as HTML strings. RenderSales appends its sections in
// page order: day form, totals, charts, breakdown tables and then the transactions. Canvas puts
// chart data into attributes of a canvas element, and FigureTable turns a map of figures into a
// table. Both renderers only read what they are given and keep no state.
template <typename Key>
std::string FigureTable(const char* head, const std::map<Key, SalesFigure>& rows,
                        std::string (*name)(const Key&)) {
  // The heading goes in unescaped, so callers must pass fixed text.
  std::string out = std::string("<table><tr><th>") + head +
                    "</th><th class=\"num\">Sales</th><th class=\"num\">Refunds</th><th "
                    "class=\"num\">Takings</th></tr>";
  // Rows come out in the map's key order. The result of name is escaped here, so it must return
  // plain text, not HTML.
  for (const auto& [key, f] : rows)
    out += "<tr><td>" + Escape(name(key)) + "</td><td class=\"num\">" + std::to_string(f.sales) +
           "</td><td class=\"num\">" + std::to_string(f.refunds) + "</td><td class=\"num\">" +
           Money(f.takings) + "</td></tr>";
  return out + "</table>";
}

std::string Canvas(const std::string& id, const std::string& title, const std::string& kind,
                   const std::string& labels, const std::string& values) {
  // Title, labels and values are escaped, but id and kind are not, so those two must be fixed
  // text.
  return "<div class=\"chart\"><canvas id=\"" + id + "\" class=\"takings\" data-kind=\"" + kind +
         "\" data-title=\"" + Escape(title) + "\" data-labels=\"" + Escape(labels) +
         "\" data-values=\"" + Escape(values) + "\" aria-label=\"" + Escape(title) +
         "\" role=\"img\"></canvas></div>";
}

}  // namespace

std::string RenderSales(const SalesView& v) {
  std::string out =
      "<form class=\"search\" method=\"get\" action=\"/sales\"><a href=\"/sales?day=" +
      Escape(v.previousDay) + "\">&larr; " + Escape(v.previousDay) +
      "</a><label>Day <input type=\"date\" name=\"day\" value=\"" + Escape(v.day) +
      "\"></label><label><input type=\"checkbox\" name=\"inconsistent\" value=\"1\"" +
      (v.onlyInconsistent ? " checked" : "") +
      "> only inconsistent</label><button type=\"submit\">Show</button><a href=\"/sales?day=" +
      Escape(v.nextDay) + "\">" + Escape(v.nextDay) +
      " &rarr;</a> <a href=\"/sales\">Today</a> <a "
      "href=\"/reports/transactions.csv?period=day&amp;day=" +
      Escape(v.day) + "\">Download the day (CSV)</a></form>";
  const SalesFigure& t = v.summary.total;
  out += "<div class=\"cards\"><div class=\"card\">Takings<b>" + Money(t.takings) +
         "</b></div><div class=\"card\">Sales<b>" + std::to_string(t.sales) +
         "</b></div><div class=\"card\">Refunds<b>" + std::to_string(t.refunds) + "</b></div>" +
         (v.inconsistent ? "<div class=\"card\"><a href=\"/sales?day=" + Escape(v.day) +
                               "&amp;inconsistent=1\">Inconsistent</a><b>" +
                               std::to_string(v.inconsistent) + "</b></div>"
                         : std::string()) +
         "</div>";
  std::string hourLabels, hourValues, dayLabels, dayValues;
  for (int h = 0; h < 24; ++h) {
    hourLabels += (h ? "," : "") + std::to_string(h) + ":00";
    hourValues += (h ? "," : "") + Money(v.summary.byHour[static_cast<std::size_t>(h)].takings);
  }
  for (const auto& [day, amount] : v.byDay) {
    dayLabels += (dayLabels.empty() ? "" : ",") + day.substr(5);
    dayValues += (dayValues.empty() ? "" : ",") + Money(amount);
  }
  out += "<div class=\"charts\">" +
         Canvas("by-hour", "Takings by hour of " + v.day, "bar", hourLabels, hourValues) +
         Canvas("by-day", "Takings by day, last " + std::to_string(v.byDay.size()) + " days",
                "line", dayLabels, dayValues) +
         "</div>";
  out += "<div class=\"charts\"><div>";
  out += FigureTable<std::string>(
      "Till (computer)", v.summary.byTill,
      +[](const std::string& k) { return k.empty() ? std::string("?") : k; });
  out += FigureTable<std::string>(
      "Payment type", v.summary.byPayment, +[](const std::string& k) { return k; });
  out += "</div><div>";
  std::map<std::string, SalesFigure> ops;
  for (const auto& [clerk, f] : v.summary.byOperator) {
    auto it = v.operatorNames.find(static_cast<int>(clerk));
    ops[std::to_string(clerk) + (it == v.operatorNames.end() ? "" : " " + it->second)] = f;
  }
  out += FigureTable<std::string>(
      "Operator", ops, +[](const std::string& k) { return k; });
  std::map<std::string, SalesFigure> hours;
  for (int h = 0; h < 24; ++h) {
    const SalesFigure& f = v.summary.byHour[static_cast<std::size_t>(h)];
    if (f.sales || f.refunds) {
      char label[16];
      std::snprintf(label, sizeof label, "%02d:00-%02d:59", h, h);
      hours[label] = f;
    }
  }
  out += FigureTable<std::string>(
      "Hour", hours, +[](const std::string& k) { return k; });
  out += "</div></div><h2>Transactions</h2>";
  if (v.listed == 0)
    return out + (v.onlyInconsistent ? "<p>No inconsistent sales or refunds on this day.</p>"
                                     : "<p>No sales or refunds on this day.</p>");
  const std::int64_t count = v.listed;
  const std::int64_t pages = (count + v.pageSize - 1) / v.pageSize;
  std::string pager;
  if (pages > 1) {
    const auto link = [&v](std::int64_t p, const char* text, const char* rel) {
      return std::string("<a") + (*rel ? std::string(" rel=\"") + rel + "\"" : "") +
             " href=\"/sales?day=" + Escape(v.day) +
             (v.onlyInconsistent ? "&amp;inconsistent=1" : "") + "&amp;page=" + std::to_string(p) +
             "\">" + text + "</a>";
    };
    pager = "<nav class=\"pager\" aria-label=\"Pages\">";
    if (v.page > 1) pager += link(1, "First", "") + link(v.page - 1, "Previous", "prev");
    pager += "<span>Page " + std::to_string(v.page) + " of " + std::to_string(pages) + "</span>";
    if (v.page < pages) pager += link(v.page + 1, "Next", "next") + link(pages, "Last", "");
    pager += "</nav>";
  }
  const std::int64_t first = (v.page - 1) * v.pageSize + 1;
  out += "<p class=\"count\">" + std::to_string(count) + " transactions; " + std::to_string(first) +
         "-" + std::to_string(first + static_cast<std::int64_t>(v.pageRows.size()) - 1) +
         " shown.</p>" + pager;
  out +=
      "<div class=\"scroll\"><table><tr><th class=\"num\">Number</th><th>Kind</th><th>Committed "
      "(UTC)</th><th>Till time</th><th>Till</th><th class=\"num\">Operator</th><th>Payment</th>"
      "<th>Customer</th><th class=\"num\">Line amount</th><th class=\"num\">Total</th>"
      "<th class=\"num\">Replays</th><th>Totals</th><th>Note</th></tr>";
  for (const TransactionRow& t : v.pageRows) {
    out += std::string("<tr") + (t.refund ? " class=\"refund\"" : "") + "><td class=\"num\">" +
           std::to_string(t.number) + "</td><td>" + (t.refund ? "Refund" : "Sale") + "</td><td>" +
           Escape(t.committedAt) + "</td><td>" + Escape(t.tillTime) + " " + Escape(t.tillDate) +
           "</td><td>" + Escape(t.computer) +
           (t.enrolled && t.till != t.computer ? " (till " + Escape(t.till) + ")" : "") +
           "</td><td class=\"num\">" + std::to_string(t.clerk) + "</td><td>" +
           Escape(t.paymentType) + "</td><td>" +
           (t.customer ? std::to_string(t.customer) + " " + Escape(t.customerName) : "") +
           "</td><td></td><td class=\"num\">" + Money(t.refund ? -t.grandTotal : t.grandTotal) +
           "</td><td class=\"num\">" + (t.replays ? std::to_string(t.replays) : "") + "</td><td>" +
           (t.inconsistent ? "<b>inconsistent</b>" : "") + "</td><td>" + Escape(t.note) +
           "</td></tr>";
    for (const TransactionLineRow& l : t.lines) {
      out += "<tr class=\"lines\"><td></td><td colspan=\"2\">item " + std::to_string(l.item) +
             "</td><td colspan=\"5\">" + Escape(l.description) + "</td><td class=\"num\">" +
             Money(l.total) + "</td><td colspan=\"4\"></td></tr>";
    }
  }
  return out + "</table></div>" + pager;
}

std::string RenderChanges(const std::vector<WebChangeRow>& changes) {
  if (changes.empty()) return "<p>No changes have been made in the back office yet.</p>";
  std::string out = "<table><tr><th>When (UTC)</th><th>User</th><th>Change</th></tr>";
  // Entries keep the order of the vector, so the caller decides which change comes first.
  for (const WebChangeRow& c : changes)
    out += "<tr><td>" + Escape(c.at) + "</td><td>" + Escape(c.user) + "</td><td>" + Escape(c.what) +
           "</td></tr>";
  return out + "</table>";
}

}  // namespace orvo::web
