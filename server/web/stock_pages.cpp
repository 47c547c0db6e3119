// Stock: an item's history of moves, and the list of items low on stock with its CSV file.
#include "csv/csv_reader.h"
#include "platform/base/number_text.h"
#include "shop/item_store.h"
#include "shop/stock_history.h"
#include "web/web_context.h"

namespace orvo::web {
namespace {

// Answers three GET routes that read the shop database and change nothing: one item's stock moves,
// the low-stock list as a page, and the same list as a CSV download. Each handler takes a reader,
// checks its parameter through WholeText and builds the whole response in a string before sending
// it. The two low-stock handlers share LevelParam but treat a refused level differently: the page
// shows the error above a list by minimum order, while the CSV route sends no file. Text from the
// database goes through Escape before it enters the HTML.
constexpr int kHistoryRows = 500;
// Limits the page only; the CSV handler passes INT32_MAX instead.
constexpr int kLowStockRows = 5000;

// Accepts plain digits, with one leading minus if allowed: "-5" gives -5, while "", "-", "+5", "
// 5" and "5.0" give nothing.
std::optional<std::int64_t> WholeText(const std::string& text, bool mayBeNegative) {
  std::string digits = text;
  bool negative = false;
  if (mayBeNegative && !digits.empty() && digits[0] == '-') {
    negative = true;
    digits.erase(0, 1);
  }
  // Ten digits at most, so the largest value is 9999999999; that fits 64 bits, and stoll cannot
  // throw for range or for a bad character.
  if (digits.empty() || digits.size() > 10 ||
      digits.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  const std::int64_t n = std::stoll(digits);
  return negative ? -n : n;
}

// GET /items/stock-history?number=
void GetStockHistory(WebContext& c, const httplib::Request& req, httplib::Response& res,
                     const Session& s) {
  auto db = c.reader();
  const auto n = WholeText(Param(req, "number"), false);
  // Text that is not a number skips the database and becomes an empty result, so it ends in the
  // same "no item" answer as an unknown number.
  auto item = n ? ItemByNumber(*db, *n) : Result<std::optional<ItemRow>>(std::nullopt);
  // ok() has to be tested first, as the value may be looked at only after a successful read. The
  // message below uses it again to tell a failed read from a missing item.
  if (!item.ok() || !*item) {
    Frame f = FrameFor(s, "Stock history", "/items");
    f.error = item.ok() ? "There is no item " + Param(req, "number") + "."
                        : "The shop database failed: " + item.status().message();
    return SendPage(res, Page(f, "<p><a href=\"/items\">Back to the items</a></p>"), 404);
  }
  const ItemRow& r = **item;
  Frame f = FrameFor(s, "Stock history of item " + std::to_string(r.number), "/items");
  auto moves = StockHistory(*db, r.number, kHistoryRows);
  // A failed read of the moves still leaves the item's own line on the page, with the error in the
  // frame. Both the "nothing yet" text and the table check moves.ok(), so a failure is not shown
  // as an empty history.
  if (!moves.ok()) f.error = "The shop database failed: " + moves.status().message();
  std::string body = "<p>" + Escape(r.description) + ": <b>" + std::to_string(r.stock) +
                     "</b> in stock now (minimum order " + std::to_string(r.minOrder) +
                     ").</p><p class=\"muted\">Sales take one unit a line and refunds bring them "
                     "back unless the items were faulty; adjustments are made on the item's "
                     "page with a reason. CSV imports do not change stock.</p>";
  if (moves.ok() && moves->empty()) body += "<p>Nothing has moved this item's stock yet.</p>";
  if (moves.ok() && !moves->empty()) {
    body +=
        "<div class=\"scroll\"><table class=\"stack\"><thead><tr><th>When (UTC)</th>"
        "<th>What</th><th>Till or user</th><th class=\"num\">Change</th><th>Reason</th>"
        "</tr></thead><tbody>";
    for (const StockMove& m : *moves) {
      // A transaction of 0 means the move belongs to no sale or refund, and the kind stands alone;
      // otherwise the number follows it, as in "sale 1042".
      const std::string what =
          m.transaction ? m.kind + " " + std::to_string(m.transaction) : m.kind;
      // to_string writes a minus but no plus, so the plus is added by hand: 3 shows as "+3", -1 as
      // "-1" and 0 as "0".
      body += "<tr><td data-label=\"When\">" + Escape(m.at) + "</td><td data-label=\"What\">" +
              Escape(what) + "</td><td data-label=\"Till or user\">" + Escape(m.who) +
              "</td><td class=\"num\" data-label=\"Change\">" + (m.delta > 0 ? "+" : "") +
              std::to_string(m.delta) + "</td><td data-label=\"Reason\">" + Escape(m.reason) +
              "</td></tr>";
    }
    body += "</tbody></table></div>";
    // A full list may have been cut at the limit, so the note appears; it also appears when the
    // item has exactly that many moves.
    if (moves->size() == static_cast<std::size_t>(kHistoryRows))
      body += "<p class=\"muted\">The newest " + std::to_string(kHistoryRows) + " moves.</p>";
  }
  body +=
      "<p><a href=\"/items/edit?number=" + std::to_string(r.number) + "\">Back to the item</a></p>";
  SendPage(res, Page(f, body));
}

// The level asked for ("" = each item's own minimum order), or why it is refused.
std::optional<std::int64_t> LevelParam(const httplib::Request& req, std::string& error) {
  const std::string text = Param(req, "level");
  // Nothing is returned both for an empty level and for a refused one. Only `error` tells them
  // apart, so a caller must look at it before trusting the result.
  if (text.empty()) return std::nullopt;
  // Levels below zero are allowed, so -1 asks for the items whose stock is -1 or less.
  auto level = WholeText(text, true);
  if (!level)
    error =
        "The stock level must be a whole number such as 5. The list below is by "
        "each item's minimum order.";
  return level;
}

// GET /items/low-stock?level=
void GetLowStock(WebContext& c, const httplib::Request& req, httplib::Response& res,
                 const Session& s) {
  auto db = c.reader();
  Frame f = FrameFor(s, "Low stock", "/items");
  std::string error;
  const auto level = LevelParam(req, error);
  f.error = error;
  // Runs even after a refused level: `level` is then empty, which gives the list by minimum order
  // that the error text promises.
  auto rows = LowStockItems(*db, level, kLowStockRows);
  // Replaces a message about the level, since with no rows read that message would point to a list
  // that is not there.
  if (!rows.ok()) f.error = "The shop database failed: " + rows.status().message();
  // Written from the parsed number, not from what was typed: "007" comes back as "7", and a
  // refused level leaves the field empty. The CSV link carries the same text, so the export uses
  // the level shown.
  const std::string levelText = level ? std::to_string(*level) : "";
  std::string body =
      "<form class=\"search\" method=\"get\" action=\"/items/low-stock\"><label>Stock at or "
      "below <input type=\"text\" name=\"level\" inputmode=\"numeric\" size=\"6\" value=\"" +
      Escape(levelText) +
      "\"></label><button type=\"submit\">Show</button> <a href=\"/items/low-stock.csv" +
      (level ? "?level=" + levelText : std::string()) +
      "\">Export CSV</a></form><p class=\"muted\">Leave the level empty for the items at or "
      "below their own minimum order.</p>";
  if (rows.ok()) {
    body +=
        "<p class=\"count\">" + std::to_string(rows->size()) +
        (rows->size() == 1 ? " item" : " items") +
        (level ? " at or below " + levelText : std::string(" at or below their minimum order")) +
        ".</p>";
    // With no rows the count line above already says "0 items", so the table is left out.
    if (!rows->empty()) {
      body +=
          "<div class=\"scroll\"><table class=\"stack\"><thead><tr><th class=\"num\">Number"
          "</th><th>Description</th><th class=\"num\">Stock</th><th class=\"num\">Minimum "
          "order</th><th class=\"num\">On order</th><th>Order code</th></tr></thead><tbody>";
      for (const ItemRow& r : *rows) {
        const std::string n = std::to_string(r.number);
        body +=
            "<tr><td class=\"num\" data-label=\"Number\"><a href=\"/items/stock-history?"
            "number=" +
            n + "\">" + n + "</a></td><td data-label=\"Description\">" + Escape(r.description) +
            "</td><td class=\"num\" data-label=\"Stock\">" + std::to_string(r.stock) +
            "</td><td class=\"num\" data-label=\"Minimum order\">" + std::to_string(r.minOrder) +
            "</td><td class=\"num\" data-label=\"On order\">" + std::to_string(r.onOrder) +
            "</td><td data-label=\"Order code\">" + Escape(r.orderCode) + "</td></tr>";
      }
      body += "</tbody></table></div>";
    }
  }
  // A refused level still answers 200, because a usable list is shown; only a failed read gives
  // 500.
  SendPage(res, Page(f, body), rows.ok() ? 200 : 500);
}

// GET /items/low-stock.csv?level=
void GetLowStockCsv(WebContext& c, const httplib::Request& req, httplib::Response& res,
                    const Session& s) {
  auto db = c.reader();
  std::string error;
  const auto level = LevelParam(req, error);
  // A refused level becomes an error result without a query. Falling back to the minimum order, as
  // the page does, would put a different list in the file with nothing to say so.
  auto rows = error.empty() ? LowStockItems(*db, level, INT32_MAX)
                            : Result<std::vector<ItemRow>>(Status::Invalid(error));
  if (!rows.ok()) {
    Frame f = FrameFor(s, "Low stock", "/items");
    f.error = rows.status().message();
    // `error` is set only by LevelParam, so an empty one means the database failed (500) and a
    // filled one means bad input (422).
    return SendPage(res, Page(f, ""), error.empty() ? 500 : 422);
  }
  // These names must stay in the order of the values in the loop below.
  std::string csv =
      CsvLine({"number", "description", "stock", "min_order", "on_order", "order_code"});
  for (const ItemRow& r : *rows) {
    csv += CsvLine({std::to_string(r.number), r.description, std::to_string(r.stock),
                    std::to_string(r.minOrder), std::to_string(r.onOrder), r.orderCode});
  }
  res.set_header("Content-Disposition", "attachment; filename=\"low-stock.csv\"");
  // Keeps browsers and proxies from storing the file, so each export shows the stock at that
  // moment.
  res.set_header("Cache-Control", "no-store");
  res.set_content(csv, "text/csv; charset=utf-8");
}

}  // namespace

const std::vector<Route>& StockRoutes() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid.
  static const std::vector<Route> routes = {
      {Method::kGet, "/items/stock-history", &GetStockHistory, Right::kSignedIn},
      {Method::kGet, "/items/low-stock", &GetLowStock, Right::kSignedIn},
      {Method::kGet, "/items/low-stock.csv", &GetLowStockCsv, Right::kSignedIn},
  };
  return routes;
}

}  // namespace orvo::web
