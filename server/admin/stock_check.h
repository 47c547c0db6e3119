// The stock part of `check`: each item's stock against its opening stock, adjustments and the
// stored sales and refunds, so that stock moved twice (or lost) is named item by item.
#pragma once

#include "admin/shop_backup.h"
#include "store/statement.h"

namespace orvo {

// The schema version that began keeping stock adjustments; older shops are not compared.
inline constexpr int kStockAdjustmentsVersion = 8;

// Adds a passed line, or a problem line per drifted item (the first 20, then a count).
Status CheckStockDrift(const Database& db, CheckOutcome& out);

}  // namespace orvo
