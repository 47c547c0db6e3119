// The transactions CSV and its chunked sending.
#include "web/transactions_csv.h"

#include <memory>

#include "csv/csv_reader.h"
#include "csv/spreadsheet_csv.h"
#include "shop/transaction_page.h"
#include "web/html.h"
#include "web/web_context.h"

namespace orvo::web {

// Writes sales and refunds as CSV and feeds them to httplib in slices. StreamTransactionsCsv only
// registers a provider; httplib calls it repeatedly while sending the response, and each call
// reads one slice, formats it with TransactionsCsvLine and remembers the last number sent. The
// column names here and the values in TransactionsCsvLine must keep the same order.
std::string TransactionsCsvHead() {
  return CsvLine({"number", "kind", "committed_at", "till_time", "till_date", "computer", "till",
                  "operator", "payment_type", "customer", "customer_name", "total", "tax1", "tax2",
                  "discount", "cost", "replays", "inconsistent", "note"});
}

std::string TransactionsCsvLine(const TransactionRow& t) {
  // Refunds go out negative so that a column adds up to the net: a refund of 12.50 is written as
  // -12.50.
  const double sign = t.refund ? -1 : 1;
  // The names and the note come from tills and imports: made safe for a spreadsheet.
  return CsvLine({std::to_string(t.number), t.refund ? "refund" : "sale", t.committedAt,
                  SpreadsheetCell(t.tillTime), SpreadsheetCell(t.tillDate),
                  SpreadsheetCell(t.computer), SpreadsheetCell(t.till), std::to_string(t.clerk),
                  SpreadsheetCell(t.paymentType), t.customer ? std::to_string(t.customer) : "",
                  SpreadsheetCell(t.customerName), Money(sign * t.grandTotal),
                  Money(sign * t.totalTax1), Money(sign * t.totalTax2),
                  Money(sign * t.totalDiscount), Money(sign * t.totalCost),
                  std::to_string(t.replays), t.inconsistent ? "1" : "0", SpreadsheetCell(t.note)});
}

void StreamTransactionsCsv(WebContext& c, httplib::Response& res, const std::string& fromUtc,
                           const std::string& toUtc, std::int64_t through, int slice) {
  // Held by shared_ptr because the provider runs after this function has returned and must find
  // its place again at each call.
  struct Progress {
    std::int64_t after = 0;
    bool headSent = false;
  };
  auto progress = std::make_shared<Progress>();
  WebContext* ctx = &c;
  res.set_chunked_content_provider(
      "text/csv; charset=utf-8",
      [ctx, progress, fromUtc, toUtc, through, slice](std::size_t, httplib::DataSink& sink) {
        std::string out;
        // Sent even when the period has no rows, so an empty export still has its column names.
        if (!progress->headSent) {
          out = TransactionsCsvHead();
          progress->headSent = true;
        }
        std::vector<TransactionRow> rows;
        {
          // Only for the slice: a slow download holds no reader between its chunks.
          auto db = ctx->readers.borrow();
          if (!db.ok()) return false;
          auto read =
              TransactionSliceBetween(**db, fromUtc, toUtc, progress->after, through, slice);
          if (!read.ok()) {
            ctx->log("back office: the transactions CSV failed: " + read.status().message());
            return false;
          }
          rows = std::move(read).value();
        }
        for (const TransactionRow& t : rows) out += TransactionsCsvLine(t);
        // The next slice starts after this number, which relies on the rows arriving in rising
        // order.
        if (!rows.empty()) progress->after = rows.back().number;
        if (!out.empty() && !sink.write(out.data(), out.size())) return false;
        // A short slice is the last: 2500 rows go as 1000, 1000 and 500. With exactly 2000, a
        // third, empty read ends it. `slice` must be above 0, or no read would ever count as
        // short.
        if (rows.size() < static_cast<std::size_t>(slice)) sink.done();
        return true;
      });
}

}  // namespace orvo::web
