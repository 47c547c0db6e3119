// The item and customer CSV files of import and export.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/base/status.h"
#include "shop/shop_rows.h"

namespace orvo {

// The whole file or an error naming the line and the field of the first bad value (and how
// many more lines are bad). A header line names the columns; see ItemCsvColumns().
Result<std::vector<ItemRow>> ParseItemsCsv(std::string_view text);
Result<std::vector<CustomerRow>> ParseCustomersCsv(std::string_view text);
std::string ItemsToCsv(const std::vector<ItemRow>& items);
std::string CustomersToCsv(const std::vector<CustomerRow>& customers);

// Column names in file order, for the README and the help text.
std::vector<std::string> ItemCsvColumns();
std::vector<std::string> CustomerCsvColumns();

}  // namespace orvo
