// The Changes page: what was changed here and by the command line's imports, filtered by
// user, days and kind, a page at a time.
#include <httplib.h>

#include <limits>

#include "csv/csv_reader.h"
#include "csv/spreadsheet_csv.h"
#include "web/change_log.h"
#include "web/html.h"
#include "web/web_context.h"

namespace orvo::web {
namespace {

// Answers requests for the filtered change log, as an HTML page and as a CSV download. Both
// handlers turn the query string into a ChangeFilter, refuse it with 400 when ChangeFilterProblem
// objects, and then read through ReadChanges, a failure of which gives 500. The page handler
// passes the rows on to be rendered as form, pager and table, and the filter is written back into
// the links so that paging and the download keep the same user, days and kind.
std::string FilterQuery(const ChangeFilter& f) {
  using httplib::detail::encode_query_param;
  return "user=" + encode_query_param(f.user) + "&from=" + encode_query_param(f.from) +
         "&to=" + encode_query_param(f.to) + "&kind=" + encode_query_param(f.kind);
}

// The page number is added here and not in FilterQuery, because the CSV link reuses that query and
// has no pages.
std::string ChangesLink(const ChangeFilter& f, std::int64_t page) {
  return "/changes?" + FilterQuery(f) + "&page=" + std::to_string(page);
}

ChangeFilter FilterOf(const httplib::Request& req) {
  ChangeFilter filter;
  filter.user = Param(req, "user");
  filter.from = Param(req, "from");
  filter.to = Param(req, "to");
  filter.kind = Param(req, "kind");
  const std::string page = Param(req, "page");
  // At most nine digits get through, so stoll can neither throw nor overflow. "0" is raised to 1,
  // while "-3", "2x" or a ten-digit number leave the default page 1.
  if (!page.empty() && page.size() < 10 &&
      page.find_first_not_of("0123456789") == std::string::npos)
    filter.page = std::max<std::int64_t>(1, std::stoll(page));
  return filter;
}

// The error pages pass an empty user list, since the names come from ReadChanges; the select then
// offers just "Anyone".
std::string FilterForm(const ChangeFilter& f, const std::vector<std::string>& users) {
  const auto option = [](const std::string& value, const std::string& label, bool selected) {
    return "<option value=\"" + Escape(value) + "\"" + (selected ? " selected" : "") + ">" +
           Escape(label) + "</option>";
  };
  std::string out =
      "<form class=\"search\" method=\"get\" action=\"/changes\"><label>User <select "
      "name=\"user\">" +
      option("", "Anyone", f.user.empty());
  for (const std::string& u : users) out += option(u, u, u == f.user);
  out += "</select></label><label>From <input type=\"date\" name=\"from\" value=\"" +
         Escape(f.from) + "\"></label><label>To <input type=\"date\" name=\"to\" value=\"" +
         Escape(f.to) + "\"></label><label>Kind <select name=\"kind\">" +
         option("", "Any kind", f.kind.empty());
  for (const ChangeKind& k : ChangeKinds()) out += option(k.key, k.label, f.kind == k.key);
  return out +
         "</select></label><button type=\"submit\">Show</button> <a href=\"/changes\">All "
         "changes</a></form>";
}

// The change log table's captions, with the kind before what was done.
std::string Headings() {
  std::string out;
  for (const auto& field : WebChangeFields()) {
    // RenderChangePage inserts its Kind cell at the same field. Change both together, or the cells
    // no longer stand under their captions.
    if (std::string(field.name) == "what") out += "<th>Kind</th>";
    out += "<th>" + Escape(field.label ? field.label : field.name) + "</th>";
  }
  return out;
}

std::string RenderChangePage(const ChangeFilter& f, const ChangePage& p) {
  std::string out = FilterForm(f, p.users);
  // A total above zero with no rows means a page past the end: page 9 of 120 changes at 50 a page.
  // Leaving here also means the range worked out below has at least one row.
  if (p.rows.empty())
    return out + (p.total == 0 ? "<p>No changes match.</p>" : "<p>No changes on this page.</p>");
  // Rounds up: 101 changes at 50 a page give 150 / 50 = 3 pages, and 100 give 149 / 50 = 2.
  const std::int64_t pages = (p.total + f.pageSize - 1) / f.pageSize;
  std::string pager;
  if (pages > 1) {
    pager = "<nav class=\"pager\" aria-label=\"Pages\">";
    if (f.page > 1)
      pager += "<a href=\"" + Escape(ChangesLink(f, 1)) + "\">First</a><a rel=\"prev\" href=\"" +
               Escape(ChangesLink(f, f.page - 1)) + "\">Previous</a>";
    pager += "<span>Page " + std::to_string(f.page) + " of " + std::to_string(pages) + "</span>";
    if (f.page < pages)
      pager += "<a rel=\"next\" href=\"" + Escape(ChangesLink(f, f.page + 1)) +
               "\">Next</a><a href=\"" + Escape(ChangesLink(f, pages)) + "\">Last</a>";
    pager += "</nav>";
  }
  // Page 3 of 101 changes starts at 2 * 50 + 1 = 101 and holds one row, so the text reads "101-101
  // shown".
  const std::int64_t first = (f.page - 1) * f.pageSize + 1;
  out += "<p class=\"count\">" + std::to_string(p.total) + (p.total == 1 ? " change" : " changes") +
         "; " + std::to_string(first) + "-" +
         std::to_string(first + static_cast<std::int64_t>(p.rows.size()) - 1) +
         " shown. <a href=\"" + Escape("/changes.csv?" + FilterQuery(f)) +
         "\">These changes as CSV</a></p>" + pager + "<table class=\"stack changes\"><thead><tr>" +
         Headings() + "</tr></thead><tbody>";
  for (const WebChangeRow& c : p.rows) {
    out += "<tr>";
    for (const auto& field : WebChangeFields()) {
      if (std::string(field.name) == "what")
        out += "<td data-label=\"Kind\">" + Escape(KindOfChange(c.what).label) + "</td>";
      out += "<td data-label=\"" + Escape(field.label ? field.label : field.name) + "\">" +
             Escape(field.access.getText(c)) + "</td>";
    }
    out += "</tr>";
  }
  // The pager stands above and below the table; it is an empty string when there is a single page.
  return out + "</tbody></table>" + pager;
}

// GET /changes?user=&from=&to=&kind=&page=
void GetChanges(WebContext& c, const httplib::Request& req, httplib::Response& res,
                const Session& s) {
  Frame f = FrameFor(s, "Changes made here", "/changes");
  const ChangeFilter filter = FilterOf(req);
  // Checked before a reader is taken, so a bad filter costs no database work.
  if (std::string why = ChangeFilterProblem(filter); !why.empty()) {
    f.error = why + " Nothing is shown.";
    return SendPage(res, Page(f, FilterForm(filter, {})), 400);
  }
  auto db = c.reader();
  auto changes = ReadChanges(*db, filter);
  if (!changes.ok()) {
    f.error = "The shop database failed: " + changes.status().message();
    return SendPage(res, Page(f, FilterForm(filter, {})), 500);
  }
  SendPage(res, Page(f, RenderChangePage(filter, *changes)));
}

// GET /changes.csv?user=&from=&to=&kind=: every change the filter matches, newest first, each
// cell safe to open in a spreadsheet.
void GetChangesCsv(WebContext& c, const httplib::Request& req, httplib::Response& res,
                   const Session& s) {
  ChangeFilter filter = FilterOf(req);
  // One page of up to 2147483647 rows stands for the whole result; a page number in the query is
  // overridden.
  filter.page = 1;
  filter.pageSize = std::numeric_limits<std::int32_t>::max();
  Frame f = FrameFor(s, "Changes made here", "/changes");
  if (std::string why = ChangeFilterProblem(filter); !why.empty()) {
    f.error = why + " Nothing is shown.";
    return SendPage(res, Page(f, FilterForm(filter, {})), 400);
  }
  auto db = c.reader();
  auto changes = ReadChanges(*db, filter);
  if (!changes.ok()) {
    f.error = "The shop database failed: " + changes.status().message();
    return SendPage(res, Page(f, FilterForm(filter, {})), 500);
  }
  // These names must keep the order of the cells in the loop below. The kind is not a field of the
  // row: it is worked out from the text again, as on the page.
  std::string out = CsvLine({"when_utc", "user", "kind", "what"});
  for (const WebChangeRow& r : changes->rows)
    out += CsvLine({SpreadsheetCell(r.at), SpreadsheetCell(r.user),
                    SpreadsheetCell(KindOfChange(r.what).label), SpreadsheetCell(r.what)});
  res.set_header("Content-Disposition", "attachment; filename=\"changes.csv\"");
  // The log names users and what they did, so browsers and proxies are told to keep no copy.
  res.set_header("Cache-Control", "no-store");
  res.set_content(out, "text/csv; charset=utf-8");
}

}  // namespace

// The table is built at the first call and lives until the program ends, so callers may hold the
// reference. Both routes ask for the manage right, so the download is no way round the page's
// restriction.
const std::vector<Route>& ChangesRoutes() {
  static const std::vector<Route> routes = {
      {Method::kGet, "/changes", &GetChanges, Right::kManage},
      {Method::kGet, "/changes.csv", &GetChangesCsv, Right::kManage},

  };
  return routes;
}

}  // namespace orvo::web
