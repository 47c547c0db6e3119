// The item and customer CSV files of import and export.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "csv/csv_columns.h"
#include "csv/csv_reader.h"
#include "platform/base/status.h"
#include "shop/shop_rows.h"

namespace orvo {

// The whole file or an error naming the line and the field of the first bad value (and how
// many more lines are bad). A header line names the columns; see ItemCsvColumns().
Result<std::vector<ItemRow>> ParseItemsCsv(std::string_view text);
// The same over the columns of another item field table (FieldColumns of it).
Result<std::vector<ItemRow>> ParseItemsCsv(std::string_view text,
                                           const std::vector<CsvColumn<ItemRow>>& cols);
// The same, with the columns the header names (what an import may set).
Result<std::vector<ItemRow>> ParseItemsCsv(std::string_view text, std::set<std::string>& columns);
Result<std::vector<CustomerRow>> ParseCustomersCsv(std::string_view text);
// The same, a row at a time: each good row goes to `sink` as it is read, until the first bad
// line (the caller then undoes what the sink did). Returns the number of rows handed on.
Result<std::size_t> StreamItemsCsv(CsvStream& stream,
                                   const std::function<Status(const ItemRow&)>& sink);
// The same, with the header's columns in `columns` before the first row reaches `sink`.
Result<std::size_t> StreamItemsCsvColumns(CsvStream& stream,
                                          const std::function<Status(const ItemRow&)>& sink,
                                          std::set<std::string>& columns);
Result<std::size_t> StreamCustomersCsv(CsvStream& stream,
                                       const std::function<Status(const CustomerRow&)>& sink);
std::string ItemsToCsv(const std::vector<ItemRow>& items);
std::string ItemsToCsv(const std::vector<ItemRow>& items,
                       const std::vector<CsvColumn<ItemRow>>& cols);
std::string CustomersToCsv(const std::vector<CustomerRow>& customers);

// The column tables themselves (file order), for forms that edit a row field by field, and
// the checks of a whole row ("" when it is good).
const std::vector<CsvColumn<ItemRow>>& ItemColumns();
const std::vector<CsvColumn<CustomerRow>>& CustomerColumns();
std::string CheckItemRow(const ItemRow& r);
std::string CheckCustomerRow(const CustomerRow& r);

// Column names in file order, for the README and the help text.
std::vector<std::string> ItemCsvColumns();
std::vector<std::string> CustomerCsvColumns();

}  // namespace orvo
