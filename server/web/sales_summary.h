// The figures of a day of sales: takings by till, operator, payment type and hour.
#pragma once

#include <array>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "shop/shop_rows.h"
#include "shop/transaction_page.h"

namespace orvo::web {

struct SalesFigure {
  int sales = 0, refunds = 0;
  double takings = 0;  // sales less refunds
};

struct SalesSummary {
  SalesFigure total;
  std::map<std::string, SalesFigure> byTill, byPayment;
  std::map<std::int64_t, SalesFigure> byOperator;
  std::array<SalesFigure, 24> byHour{};
};

// Local hour (0-23) of an ISO 8601 UTC time "yyyy-mm-ddThh:mm:ssZ"; -1 when it is not one.
int LocalHour(const std::string& utc);
// Local date "yyyy-mm-dd" of such a time; empty when it is not one.
std::string LocalDate(const std::string& utc);
// The UTC text of local midnight starting day "yyyy-mm-dd" (+ `addDays`); empty when bad.
std::string LocalMidnightUtc(const std::string& day, int addDays = 0);
// "yyyy-mm-dd" moved by `days`; empty when `day` is not a date.
std::string AddDays(const std::string& day, int days);
std::string LocalToday();

SalesSummary Summarise(const std::vector<TransactionRow>& transactions);
// The same figures from the database's sums of a day by till, payment type, operator and
// minute together.
SalesSummary SummaryOfSums(const std::vector<SalesSums>& each);

}  // namespace orvo::web
