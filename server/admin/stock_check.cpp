// Stock drift, item by item.
#include "admin/stock_check.h"

#include <string>

#include "shop/stock_adjustments.h"

namespace orvo {

// Drift is a finding and not a failure: it goes into `problems` and the result is still Ok. Only a
// query that fails gives an error.
Status CheckStockDrift(const Database& db, CheckOutcome& out) {
  auto drifts = StockDrifts(db);
  if (!drifts.ok()) return drifts.status();
  if (drifts->empty()) {
    out.passed.push_back(
        "every item's stock as its opening stock, adjustments, sales and refunds leave it");
    return Status::Ok();
  }
  // With 23 drifted items, 20 are named and the last line says "and 3 more".
  constexpr std::size_t kNamed = 20;
  for (std::size_t i = 0; i < drifts->size() && i < kNamed; ++i) {
    const StockDrift& d = (*drifts)[i];
    // Stock 7 where 5 is expected shows as (+2); to_string brings a minus by itself but no plus.
    const std::int64_t off = d.stock - d.expected;
    out.problems.push_back(
        "item " + std::to_string(d.item) + " has stock " + std::to_string(d.stock) +
        " but its opening stock, adjustments, sales and refunds give " +
        std::to_string(d.expected) + " (" + (off > 0 ? "+" : "") + std::to_string(off) + ")");
  }
  if (drifts->size() > kNamed)
    out.problems.push_back("and " + std::to_string(drifts->size() - kNamed) +
                           " more item(s) whose stock drifted");
  return Status::Ok();
}

}  // namespace orvo
