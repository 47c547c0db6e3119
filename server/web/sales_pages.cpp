// Sales of a day, the changes log.
#include "shop/operator_store.h"
#include "shop/transaction_page.h"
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
  // The figures are the database's sums; only the page shown is read row by row.
  const std::string from = LocalMidnightUtc(v.day), to = LocalMidnightUtc(v.day, 1);
  auto each = SalesSumsBetween(*db, from, to, SalesGroup::kEach);
  auto before =
      SalesSumsBetween(*db, LocalMidnightUtc(v.day, 1 - kDays), from, SalesGroup::kMinute);
  for (const auto* r : {&each, &before}) {
    if (!r->ok()) {
      f.error = "The shop database failed: " + r->status().message();
      return SendPage(res, Page(f, ""), 500);
    }
  }
  v.summary = SummaryOfSums(*each);
  for (const SalesSums& g : *each) v.inconsistent += g.inconsistent;
  v.onlyInconsistent = Param(req, "inconsistent") == "1";
  v.listed = v.onlyInconsistent ? v.inconsistent : v.summary.total.sales + v.summary.total.refunds;
  {
    const std::string page = Param(req, "page");
    if (!page.empty() && page.size() < 9 &&
        page.find_first_not_of("0123456789") == std::string::npos)
      v.page = std::max<std::int64_t>(1, std::stoll(page));
    const std::int64_t pages = std::max<std::int64_t>(1, (v.listed + v.pageSize - 1) / v.pageSize);
    v.page = std::min(v.page, pages);
    auto rows = TransactionPageBetween(*db, from, to, v.onlyInconsistent, (v.page - 1) * v.pageSize,
                                       static_cast<int>(v.pageSize));
    if (!rows.ok()) {
      f.error = "The shop database failed: " + rows.status().message();
      return SendPage(res, Page(f, ""), 500);
    }
    v.pageRows = std::move(rows).value();
    std::vector<std::int64_t> numbers;
    for (const TransactionRow& t : v.pageRows) numbers.push_back(t.number);
    auto lines = LinesOfTransactions(*db, numbers);
    if (!lines.ok()) {
      f.error = "The shop database failed: " + lines.status().message();
      return SendPage(res, Page(f, ""), 500);
    }
    for (TransactionRow& t : v.pageRows)
      if (auto it = lines->find(t.number); it != lines->end()) t.lines = std::move(it->second);
  }
  if (auto ops = AllOperators(*db, c.vault); ops.ok())
    for (const OperatorRow& op : *ops) v.operatorNames[op.number] = op.name;
  std::map<std::string, double> byDay;
  for (int d = 1 - kDays; d <= 0; ++d) byDay[AddDays(v.day, d)] = 0;
  for (const auto* sums : {&*before, &*each}) {
    for (const SalesSums& g : *sums) {
      auto it = byDay.find(LocalDate(g.minute + ":00Z"));
      if (it != byDay.end()) it->second += g.takings;
    }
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

}  // namespace orvo::web
