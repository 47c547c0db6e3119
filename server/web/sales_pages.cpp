// Sales of a day, the changes log.
#include "shop/operator_store.h"
#include "shop/transaction_page.h"
#include "shop/transaction_store.h"
#include "shop/web_user_store.h"
#include "web/views.h"
#include "web/web_context.h"

namespace orvo::web {

namespace {

// GET /sales
void GetSales(WebContext& c, const httplib::Request& req, httplib::Response& res,
              const Session& s) {
  SalesView v;
  Frame f = FrameFor(s, "Sales", "/sales");
  v.day = Param(req, "day");
  if (v.day.empty()) v.day = LocalToday();
  if (LocalMidnightUtc(v.day).empty()) {
    f.error = "\"" + v.day + "\" is not a day (yyyy-mm-dd); today is shown.";
    v.day = LocalToday();
  }
  v.previousDay = AddDays(v.day, -1);
  v.nextDay = AddDays(v.day, 1);
  f.title = "Sales of " + v.day;
  f.scripts = {"/static/chart.min.js", "/static/sales-chart.js"};
  constexpr int kDays = 14;
  auto db = c.reader();
  // The summary needs every transaction of the day, the list only one page with its lines.
  auto day = TransactionsBetween(*db, LocalMidnightUtc(v.day), LocalMidnightUtc(v.day, 1), false);
  auto range = TransactionsBetween(*db, LocalMidnightUtc(v.day, 1 - kDays),
                                   LocalMidnightUtc(v.day, 1), false);
  if (!day.ok() || !range.ok()) {
    f.error = "The shop database failed: " + (day.ok() ? range.status() : day.status()).message();
    return SendPage(res, Page(f, ""), 500);
  }
  v.summary = Summarise(*day);
  v.onlyInconsistent = Param(req, "inconsistent") == "1";
  for (TransactionRow& t : *day) {
    v.inconsistent += t.inconsistent ? 1 : 0;
    if (!v.onlyInconsistent || t.inconsistent) v.transactions.push_back(std::move(t));
  }
  {
    const std::string page = Param(req, "page");
    if (!page.empty() && page.size() < 9 &&
        page.find_first_not_of("0123456789") == std::string::npos)
      v.page = std::max<std::int64_t>(1, std::stoll(page));
    const auto size = static_cast<std::int64_t>(v.transactions.size());
    const std::int64_t pages = std::max<std::int64_t>(1, (size + v.pageSize - 1) / v.pageSize);
    v.page = std::min(v.page, pages);
    const std::int64_t from = (v.page - 1) * v.pageSize;
    const std::int64_t to = std::min(size, from + v.pageSize);
    v.pageRows.assign(v.transactions.begin() + from, v.transactions.begin() + to);
    if (!v.pageRows.empty()) {
      auto lines = LinesOfTransactions(*db, v.pageRows.front().number, v.pageRows.back().number);
      if (!lines.ok()) {
        f.error = "The shop database failed: " + lines.status().message();
        return SendPage(res, Page(f, ""), 500);
      }
      for (TransactionRow& t : v.pageRows)
        if (auto it = lines->find(t.number); it != lines->end()) t.lines = std::move(it->second);
    }
  }
  if (auto ops = AllOperators(*db, c.vault); ops.ok())
    for (const OperatorRow& op : *ops) v.operatorNames[op.number] = op.name;
  std::map<std::string, double> byDay;
  for (int d = 1 - kDays; d <= 0; ++d) byDay[AddDays(v.day, d)] = 0;
  for (const TransactionRow& t : *range) {
    auto it = byDay.find(LocalDate(t.committedAt));
    if (it != byDay.end()) it->second += t.refund ? -t.grandTotal : t.grandTotal;
  }
  v.byDay.assign(byDay.begin(), byDay.end());
  SendPage(res, Page(f, RenderSales(v)));
}

}  // namespace

const std::vector<Route>& SalesRoutes() {
  static const std::vector<Route> routes = {
      {Method::kGet, "/sales", &GetSales, Right::kManage},
  };
  return routes;
}

namespace {

// GET /changes
void GetChanges(WebContext& c, const httplib::Request&, httplib::Response& res, const Session& s) {
  Frame f = FrameFor(s, "Changes made here", "/changes");
  auto db = c.reader();
  auto rows = RecentWebChanges(*db, 200);
  if (!rows.ok()) f.error = rows.status().message();
  SendPage(res, Page(f, RenderChanges(rows.ok() ? *rows : std::vector<WebChangeRow>{})));
}

}  // namespace

const std::vector<Route>& ChangesRoutes() {
  static const std::vector<Route> routes = {
      {Method::kGet, "/changes", &GetChanges, Right::kManage},
  };
  return routes;
}

}  // namespace orvo::web
