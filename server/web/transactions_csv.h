// The CSV of a period's sales and refunds, one a line, sent a slice at a time as it is read
// so that a busy month never sits whole in memory.
#pragma once

#include <httplib.h>

#include <string>
#include <vector>

#include "shop/shop_rows.h"

namespace orvo::web {

struct WebContext;

std::string TransactionsCsvHead();
std::string TransactionsCsvLine(const TransactionRow& t);

// Sends the transactions committed from `fromUtc` to before `toUtc` that are stored when
// this is called, `slice` rows read at a time, each slice on a reader borrowed for it. A
// failure after the first bytes ends the connection without the body's last chunk, so the
// download shows as broken, never as complete.
void StreamTransactionsCsv(WebContext& c, httplib::Response& res, const std::string& fromUtc,
                           const std::string& toUtc, std::int64_t through, int slice = 1000);

}  // namespace orvo::web
