// CSV meant to be opened in a spreadsheet: a cell that a spreadsheet would run as a formula
// (a text starting with =, +, -, @, a tab or a carriage return) is made plain text by a
// leading apostrophe. Numbers, negative ones too, stay numbers. The round-trip export of the
// command line (export-items, import-items) does not go through here: it keeps texts exact.
#pragma once

#include <string>
#include <string_view>

#include "platform/base/status.h"

namespace orvo {

// The cell as it is safe to give a spreadsheet.
std::string SpreadsheetCell(std::string_view cell);

// The whole CSV text with every cell made safe.
Result<std::string> CsvForSpreadsheets(std::string_view csv);

}  // namespace orvo
