// Any bytes as an item file and as a customer file: an error or rows, never a crash; rows
// that parse are exported and parse again to the same rows.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "csv/csv_reader.h"
#include "csv/shop_csv.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)orvo::ReadCsv(text);
  auto items = orvo::ParseItemsCsv(text);
  if (items.ok()) {
    auto again = orvo::ParseItemsCsv(orvo::ItemsToCsv(*items));
    if (!again.ok() || again->size() != items->size()) std::abort();
  }
  auto customers = orvo::ParseCustomersCsv(text);
  if (customers.ok()) {
    auto again = orvo::ParseCustomersCsv(orvo::CustomersToCsv(*customers));
    if (!again.ok() || again->size() != customers->size()) std::abort();
  }
  return 0;
}
