// Finishing a paid sale: stamping the Basket, committing it to the server with operation 9,
// the till counters and the Sale entry of the Activity log, and what follows a sale (drawer,
// pole display, documents or the summary dialog, kitchen copy).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "payment/commit_path.h"

namespace orvo {

struct Terminal;
struct PaymentDialogs;
struct Sale;
struct LocalTime;
class DateFormatter;

// The date stamped on a sale: "ddd d MMM yy" in the locale when that works and is shorter
// than 20 characters, else "D:%2d M:%2d Y:%d". Record text.
std::string SaleDateText(const LocalTime& now, const DateFormatter& dates);
// "%02d:%02d".
std::string SaleTimeText(const LocalTime& now);

// Stamps the Basket with the next number, time, date, payment type and clerk, sends it, and
// on acceptance runs after sale and starts a new sale under the next number r - 20. On a
// refusal the sale is discarded; on a network failure the Basket is kept to be paid again.
void FinishSale(PaymentDialogs& p, std::string_view paymentType);

// Sends the Basket. Returns the server's r when it accepted the sale (r >= 20), else 0
// (nothing to send, refused: the Basket is emptied, network failure: it is kept).
// `onAccount`: a sale put on a customer's account, which logs its own entry.
std::int32_t CommitSale(Sale& sale, bool onAccount = false);

// Drawer, pole display, the automatic document or the summary dialog (in the large font when
// the cash box had it), the kitchen copy.
void AfterSale(Terminal& t, bool largeFont);

}  // namespace orvo
