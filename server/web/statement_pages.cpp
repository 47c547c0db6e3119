// GET /customers/statement (a page to print) and /customers/statement.pdf.
#include "web/statement_pages.h"

#include "pdf/table_pdf.h"
#include "shop/card_numbers.h"
#include "web/sales_summary.h"
#include "web/statement_report.h"

namespace orvo::web {
namespace {

struct StatementAsk {
  std::int64_t customer = 0;
  std::string from, to;
};

// The customer and period asked for; the period defaults to this month up to today.
StatementAsk AskOf(const httplib::Request& req) {
  StatementAsk a;
  const std::string number = Param(req, "number");
  if (!number.empty() && number.size() <= 18 &&
      number.find_first_not_of("0123456789") == std::string::npos)
    a.customer = std::stoll(number);
  a.to = Param(req, "to");
  a.from = Param(req, "from");
  if (a.to.empty()) a.to = LocalToday();
  if (a.from.empty()) a.from = a.to.substr(0, 8) + "01";
  return a;
}

// A day as a file name may hold it: digits and dashes only.
std::string FileDay(const std::string& day) {
  return day.find_first_not_of("0123456789-") == std::string::npos ? day : "period";
}

// The rows both the page and the PDF show: opening, entries, closing.
struct StatementRow {
  std::string when, what, reference, detail, charge, credit, balance;
};
std::vector<StatementRow> RowsOf(const AccountStatement& st) {
  std::vector<StatementRow> rows;
  rows.push_back({st.fromDay, "Opening balance", "", "", "", "", FormatMoney(st.opening)});
  for (const AccountEntry& e : st.entries)
    rows.push_back({LocalTimeText(e.at), e.what, e.reference, e.detail,
                    e.amount > 0 ? FormatMoney(e.amount) : "",
                    e.amount < 0 ? FormatMoney(-e.amount) : "", FormatMoney(e.running)});
  rows.push_back({st.toDay, "Closing balance", "", "", "", "", FormatMoney(st.closing)});
  return rows;
}

std::string Address(const CustomerRow& c) {
  std::string out;
  for (const std::string* line : {&c.name, &c.road, &c.area, &c.town, &c.postCode})
    if (!line->empty()) out += Escape(*line) + "<br>";
  return out;
}

// Stored balance and the history disagree only when something else set the balance (an
// import of the command line): the page says so rather than hide it.
std::string Mismatch(const AccountStatement& st) {
  if (!st.endsNow || FormatMoney(st.closing) == FormatMoney(st.storedBalance)) return {};
  return "The customer's balance is " + FormatMoney(st.storedBalance) +
         " now, which is not what the history adds up to: it was set outside sales, refunds "
         "and payments (by an import).";
}

std::string RenderStatement(const AccountStatement& st) {
  const std::string n = std::to_string(st.customer.number);
  std::string out =
      "<form class=\"search noprint\" method=\"get\" action=\"/customers/statement\">" +
      Hidden("number", n) + "<label>From <input type=\"date\" name=\"from\" value=\"" +
      Escape(st.fromDay) + "\"></label><label>To <input type=\"date\" name=\"to\" value=\"" +
      Escape(st.toDay) +
      "\"></label><button type=\"submit\">Show</button> <a "
      "href=\"/customers/statement.pdf?number=" +
      n + "&amp;from=" + Escape(st.fromDay) + "&amp;to=" + Escape(st.toDay) +
      "\">PDF</a> <a href=\"/customers/edit?number=" + n +
      "\">Back to the customer</a></form><p class=\"muted noprint\">Print this page with the "
      "browser's Print: the menu and the forms are left out.</p>";
  out += "<div class=\"statement\"><p class=\"address\"><b>Customer " + n + "</b><br>" +
         Address(st.customer) + "</p><p>Statement of account from " + Escape(st.fromDay) + " to " +
         Escape(st.toDay) +
         "</p><div class=\"cards\"><div class=\"card\">Opening "
         "balance<b id=\"opening\">" +
         Money(st.opening) + "</b></div><div class=\"card\">Charges<b>" + Money(st.charges) +
         "</b></div><div class=\"card\">Payments and credits<b>" + Money(st.credits) +
         "</b></div><div class=\"card\">Closing balance<b id=\"closing\">" + Money(st.closing) +
         "</b></div></div>";
  out +=
      "<table class=\"stack\" id=\"statement\"><thead><tr><th>Date</th><th>What</th><th "
      "class=\"num\">Transaction</th><th>Note</th><th class=\"num\">Charge</th><th "
      "class=\"num\">Credit</th><th class=\"num\">Balance</th></tr></thead><tbody>";
  for (const StatementRow& r : RowsOf(st))
    out += "<tr><td data-label=\"Date\">" + Escape(r.when) + "</td><td data-label=\"What\">" +
           Escape(r.what) + "</td><td class=\"num\" data-label=\"Transaction\">" +
           Escape(r.reference) + "</td><td data-label=\"Note\">" + Escape(r.detail) +
           "</td><td class=\"num\" data-label=\"Charge\">" + Escape(r.charge) +
           "</td><td class=\"num\" data-label=\"Credit\">" + Escape(r.credit) +
           "</td><td class=\"num\" data-label=\"Balance\">" + Escape(r.balance) + "</td></tr>";
  out += "</tbody></table>";
  if (st.entries.empty()) out += "<p>No sales on account, refunds or payments in this period.</p>";
  return out + "</div>";
}

Result<AccountStatement> Build(WebContext& c, const StatementAsk& a, const PinVault& vault) {
  if (a.customer <= 0) return Status::NotFound("There is no such customer.");
  std::lock_guard lock(c.dbMutex);
  auto st = BuildStatement(c.db, a.customer, a.from, a.to);
  if (st.ok()) MaskCardNumbers(st->customer, vault);
  return st;
}

void Refuse(httplib::Response& res, const Session& s, const Status& why) {
  Frame f = FrameFor(s, "Statement", "/customers");
  f.error = why.message();
  const bool bad = why.code() == Status::Code::kInvalid;
  SendPage(res, Page(f, ""), bad ? 400 : why.code() == Status::Code::kNotFound ? 404 : 500);
}

// GET /customers/statement
void GetStatement(WebContext& c, const httplib::Request& req, httplib::Response& res,
                  const Session& s) {
  auto st = Build(c, AskOf(req), c.vault);
  if (!st.ok()) return Refuse(res, s, st.status());
  Frame f = FrameFor(s, "Statement: " + st->customer.name, "/customers");
  f.error = Mismatch(*st);
  SendPage(res, Page(f, RenderStatement(*st)));
}

// GET /customers/statement.pdf
void GetStatementPdf(WebContext& c, const httplib::Request& req, httplib::Response& res,
                     const Session& s) {
  auto st = Build(c, AskOf(req), c.vault);
  if (!st.ok()) return Refuse(res, s, st.status());
  pdf::PdfDocument doc;
  doc.title = "Statement of account";
  doc.subtitle = "Customer " + std::to_string(st->customer.number) + " " + st->customer.name +
                 (st->customer.town.empty() ? "" : ", " + st->customer.town) + ", from " +
                 st->fromDay + " to " + st->toDay;
  pdf::PdfTable summary{"Summary",
                        {"Opening balance", "Charges", "Payments and credits", "Closing balance"},
                        {true, true, true, true},
                        {{FormatMoney(st->opening), FormatMoney(st->charges),
                          FormatMoney(st->credits), FormatMoney(st->closing)}}};
  pdf::PdfTable entries{"Entries",
                        {"Date", "What", "Transaction", "Note", "Charge", "Credit", "Balance"},
                        {false, false, true, false, true, true, true},
                        {}};
  for (const StatementRow& r : RowsOf(*st))
    entries.rows.push_back({r.when, r.what, r.reference, r.detail, r.charge, r.credit, r.balance});
  doc.tables = {summary, entries};
  if (std::string m = Mismatch(*st); !m.empty())
    doc.tables.push_back({"Note", {"Note"}, {false}, {{m}}});
  auto bytes = pdf::DrawTablesPdf(doc);
  if (!bytes.ok()) return Refuse(res, s, bytes.status());
  res.set_header("Content-Disposition",
                 "inline; filename=\"statement-" + std::to_string(st->customer.number) + "-" +
                     FileDay(st->fromDay) + "-" + FileDay(st->toDay) + ".pdf\"");
  res.set_header("Cache-Control", "no-store");
  res.set_content(*bytes, "application/pdf");
}

}  // namespace

const std::vector<Route>& StatementRoutes() {
  static const std::vector<Route> routes = {
      {Method::kGet, "/customers/statement", &GetStatement, Right::kTakePayments},
      {Method::kGet, "/customers/statement.pdf", &GetStatementPdf, Right::kTakePayments},
  };
  return routes;
}

}  // namespace orvo::web
