// Offline sales: the sales tills made while the server was away, found by till and offline
// number, the items they took below zero stock, and each sale's prices beside today's.
#include <string>

#include "shop/offline_sales.h"
#include "web/web_context.h"

namespace orvo::web {
namespace {

// This is both the limit given to the query and the row count that makes GetOfflineSales offer a
// link to older sales, so the two stay in step.
constexpr int kListRows = 200;
constexpr int kNegativeRows = 200;

// A whole number from 1 up, from a form field; nothing when empty or not one.
std::optional<std::int64_t> PositiveNumber(const std::string& text) {
  // Accepting digits alone rules out signs, spaces and decimals, so "-5" and "1.5" give nothing.
  // At most 15 digits always fit in 64 bits, so stoll below cannot throw. Leading zeros pass:
  // "007" gives 7.
  if (text.empty() || text.size() > 15 || text.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  const std::int64_t n = std::stoll(text);
  // Zero is refused because the list filter uses 0 for "not set".
  if (n < 1) return std::nullopt;
  return n;
}

// The number is printed from an integer, so it needs no escaping in the address or the text.
std::string SaleLink(std::int64_t number) {
  const std::string n = std::to_string(number);
  return "<a href=\"/offline-sales/sale?number=" + n + "\">" + n + "</a>";
}

// Each cell repeats its column's heading in data-label, so a renamed or moved column has to be
// changed in both the head and the row. A till that is not enrolled is marked as a plain link.
std::string ListTable(const std::vector<OfflineSaleListed>& rows) {
  std::string out =
      "<div class=\"scroll\"><table class=\"stack\"><thead><tr><th>Till</th>"
      "<th class=\"num\">Offline number</th><th>Sold at (UTC)</th><th>Forwarded at (UTC)</th>"
      "<th class=\"num\">Server number</th><th>Kind</th><th class=\"num\">Total</th></tr>"
      "</thead><tbody>";
  for (const OfflineSaleListed& r : rows) {
    out += "<tr><td data-label=\"Till\">" + Escape(r.till) +
           (r.enrolled ? std::string() : " <span class=\"muted\">(plain link)</span>") +
           "</td><td class=\"num\" data-label=\"Offline number\">" +
           std::to_string(r.offlineNumber) + "</td><td data-label=\"Sold at\">" + Escape(r.soldAt) +
           "</td><td data-label=\"Forwarded at\">" + Escape(r.forwardedAt) +
           "</td><td class=\"num\" data-label=\"Server number\">" + SaleLink(r.number) +
           "</td><td data-label=\"Kind\">" + (r.refund ? "Refund" : "Sale") +
           "</td><td class=\"num\" data-label=\"Total\">" + Money(r.grandTotal) + "</td></tr>";
  }
  return out + "</tbody></table></div>";
}

std::string NegativeTable(const std::vector<ItemDrivenNegative>& rows) {
  std::string out =
      "<div class=\"scroll\"><table class=\"stack\"><thead><tr><th class=\"num\">Item</th>"
      "<th>Description</th><th class=\"num\">Stock now</th><th class=\"num\">Units sold "
      "offline</th><th class=\"num\">Newest offline sale</th></tr></thead><tbody>";
  for (const ItemDrivenNegative& r : rows) {
    const std::string n = std::to_string(r.item);
    // The item links to its stock history, while the last column links to the newest offline sale
    // that took it.
    out += "<tr><td class=\"num\" data-label=\"Item\"><a href=\"/items/stock-history?number=" + n +
           "\">" + n + "</a></td><td data-label=\"Description\">" + Escape(r.description) +
           "</td><td class=\"num\" data-label=\"Stock now\">" + std::to_string(r.stock) +
           "</td><td class=\"num\" data-label=\"Units sold offline\">" +
           std::to_string(r.offlineUnits) +
           "</td><td class=\"num\" data-label=\"Newest offline sale\">" + SaleLink(r.lastNumber) +
           "</td></tr>";
  }
  return out + "</tbody></table></div>";
}

// GET /offline-sales?till=&offline=&before=
void GetOfflineSales(WebContext& c, const httplib::Request& req, httplib::Response& res,
                     const Session& s) {
  // Held for the whole handler, since both queries run on the shared connection c.db.
  std::lock_guard lock(c.dbMutex);
  Frame f = FrameFor(s, "Offline sales", "/offline-sales");
  OfflineSaleFilter filter;
  filter.till = Param(req, "till");
  const std::string offlineText = Param(req, "offline");
  // An empty field means no filter and is no error. Text such as "12a" leaves the filter unset and
  // sets the message, so the page lists every offline number and still shows what was typed.
  if (!offlineText.empty()) {
    if (auto n = PositiveNumber(offlineText))
      filter.offlineNumber = *n;
    else
      f.error =
          "The offline number must be a whole number from 1, such as 12. The list below "
          "is of every offline number.";
  }
  // Unlike the offline number, an unusable before is ignored without a message and the list starts
  // at the newest sale.
  if (auto before = PositiveNumber(Param(req, "before"))) filter.beforeNumber = *before;
  filter.limit = kListRows;
  auto rows = ListOfflineSales(c.db, filter);
  auto negative = ItemsDrivenNegative(c.db, kNegativeRows);
  // Both queries run whatever the first one gives, and each part of the page is shown if its own
  // query worked. Only one error fits in the frame: a database failure replaces the message on the
  // offline number, and the second failure replaces the first.
  if (!rows.ok()) f.error = "The shop database failed: " + rows.status().message();
  if (!negative.ok()) f.error = "The shop database failed: " + negative.status().message();

  std::string body =
      "<p class=\"muted\">Sales the tills made while the server was away, stored when they "
      "were forwarded and dated when they were sold. Each keeps the prices it was sold at.</p>"
      "<form class=\"search\" method=\"get\" action=\"/offline-sales\">" +
      TextInput("till", "Till", filter.till) +
      TextInput("offline", "Offline number", offlineText, "inputmode=\"numeric\" size=\"8\"") +
      "<button type=\"submit\">Find</button> <a href=\"/offline-sales\">Show all</a></form>";
  if (rows.ok()) {
    if (rows->empty()) {
      body += filter.till.empty() && filter.offlineNumber == 0
                  ? "<p>No till has forwarded a sale made offline.</p>"
                  : "<p>No offline sale matches.</p>";
    } else {
      // The count is of the rows on this page, giving for example "200 offline sales before number
      // 5120, newest first."
      body += "<p class=\"count\">" + std::to_string(rows->size()) +
              (rows->size() == 1 ? " offline sale" : " offline sales") +
              (filter.beforeNumber ? " before number " + std::to_string(filter.beforeNumber)
                                   : std::string()) +
              ", newest first.</p>" + ListTable(*rows);
      // A full page of 200 rows is taken as the sign that older sales may follow; 199 rows get no
      // link. The last row has the lowest number of the page, so it becomes the next page's
      // before, which relies on the list being ordered newest first.
      if (rows->size() == static_cast<std::size_t>(kListRows)) {
        std::string next = "/offline-sales?before=" + std::to_string(rows->back().number);
        // The link carries the filters along, or the next page would list all tills again. The
        // till is encoded for the address here, and the whole address is escaped for HTML when it
        // goes into the href.
        if (!filter.till.empty())
          next += "&till=" + httplib::detail::encode_query_param(filter.till);
        if (filter.offlineNumber) next += "&offline=" + std::to_string(filter.offlineNumber);
        body += "<p><a href=\"" + Escape(next) + "\">Older offline sales</a></p>";
      }
    }
  }
  body += "<h2>Items offline sales took below zero stock</h2>";
  if (negative.ok()) {
    body += negative->empty()
                ? "<p>No item is below zero stock after an offline sale.</p>"
                : "<p class=\"muted\">Count these items and correct their stock on the item's "
                  "page.</p>" +
                      NegativeTable(*negative);
  }
  // A failure of either query answers 500 although the other part may be shown. A mistyped offline
  // number alone stays at 200.
  SendPage(res, Page(f, body), rows.ok() && negative.ok() ? 200 : 500);
}

// GET /offline-sales/sale?number=
void GetOfflineSale(WebContext& c, const httplib::Request& req, httplib::Response& res,
                    const Session& s) {
  std::lock_guard lock(c.dbMutex);
  const auto number = PositiveNumber(Param(req, "number"));
  auto sale = number ? OfflineSaleOfNumber(c.db, *number)
                     : Result<std::optional<OfflineSaleListed>>(std::nullopt);
  // The order matters: *sale may be read only once sale.ok() holds. For example "abc" and a number
  // without an offline sale both give 404, while a failed query gives 500.
  if (!number || !sale.ok() || !*sale) {
    Frame f = FrameFor(s, "Offline sale", "/offline-sales");
    f.error = !number || sale.ok()
                  ? "There is no offline sale numbered " + Param(req, "number") + "."
                  : "The shop database failed: " + sale.status().message();
    return SendPage(res, Page(f, "<p><a href=\"/offline-sales\">Back to the offline sales</a></p>"),
                    number && !sale.ok() ? 500 : 404);
  }
  // The first star opens the Result and the second the optional. The reference points into sale,
  // which lives until the handler returns.
  const OfflineSaleListed& o = **sale;
  Frame f = FrameFor(
      s, std::string(o.refund ? "Offline refund " : "Offline sale ") + std::to_string(o.number),
      "/offline-sales");
  // If the lines cannot be read, the page still shows the sale's heading and total, with the error
  // in the frame and status 500.
  auto lines = LinesWithPricesNow(c.db, o.number);
  if (!lines.ok()) f.error = "The shop database failed: " + lines.status().message();
  std::string body = "<p>Till " + Escape(o.till) + ", offline number " +
                     std::to_string(o.offlineNumber) + ": sold " + Escape(o.soldAt) +
                     ", forwarded " + Escape(o.forwardedAt) + " (UTC). Total <b>" +
                     Money(o.grandTotal) + "</b>.</p>";
  if (lines.ok()) {
    body +=
        "<div class=\"scroll\"><table class=\"stack\"><thead><tr><th class=\"num\">Item</th>"
        "<th>Description</th><th class=\"num\">Price as sold</th><th class=\"num\">Sold with "
        "tax</th><th class=\"num\">Item's price now</th></tr></thead><tbody>";
    // The sold prices come from the sale's line and the last column from the item as it is now. An
    // item without a current price shows "no longer on file" instead of an amount.
    for (const OfflineSaleLine& l : *lines) {
      body += "<tr><td class=\"num\" data-label=\"Item\">" + std::to_string(l.item) +
              "</td><td data-label=\"Description\">" + Escape(l.description) +
              "</td><td class=\"num\" data-label=\"Price as sold\">" + Money(l.soldBeforeTax) +
              "</td><td class=\"num\" data-label=\"Sold with tax\">" + Money(l.soldTotal) +
              "</td><td class=\"num\" data-label=\"Item's price now\">" +
              (l.retailNow ? Money(*l.retailNow)
                           : std::string("<span class=\"muted\">no longer on file</span>")) +
              "</td></tr>";
    }
    body +=
        "</tbody></table></div><p class=\"muted\">The sale keeps the prices it was sold at; "
        "a price changed since does not change it.</p>";
  }
  body +=
      "<p><a href=\"/offline-sales?till=" + Escape(httplib::detail::encode_query_param(o.till)) +
      "\">The till's offline sales</a></p>";
  SendPage(res, Page(f, body), lines.ok() ? 200 : 500);
}

}  // namespace

// Both pages ask for the manager's right. The table is built once and the reference stays valid
// for the life of the program.
const std::vector<Route>& OfflineRoutes() {
  static const std::vector<Route> routes = {
      {Method::kGet, "/offline-sales", &GetOfflineSales, Right::kManage},
      {Method::kGet, "/offline-sales/sale", &GetOfflineSale, Right::kManage},
  };
  return routes;
}

}  // namespace orvo::web
