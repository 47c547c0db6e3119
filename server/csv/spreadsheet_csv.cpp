// Formula cells made plain text for spreadsheets.
#include "csv/spreadsheet_csv.h"

#include "csv/csv_reader.h"

namespace orvo {
namespace {

// A plain decimal number ("-5", "-0.50", "+3"), which a spreadsheet reads as a number only.
bool PlainNumber(std::string_view cell) {
  std::size_t i = 0;
  // At most one sign is skipped; a second one reaches the loop and fails, so "--5" is no number.
  if (i < cell.size() && (cell[i] == '-' || cell[i] == '+')) ++i;
  bool digits = false, point = false;
  for (; i < cell.size(); ++i) {
    const char ch = cell[i];
    if (ch >= '0' && ch <= '9') {
      digits = true;
    } else if (ch == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  // A sign or point alone is not enough: "-" and "+." give false, while "-.5" and "-5." give true.
  return digits;
}

}  // namespace

std::string SpreadsheetCell(std::string_view cell) {
  if (cell.empty()) return {};
  const char first = cell.front();
  const bool formula = first == '=' || first == '+' || first == '-' || first == '@' ||
                       first == '\t' || first == '\r';
  // So "-5" passes unchanged, but "-5+A1" fails the number test and becomes "'-5+A1".
  if (!formula || PlainNumber(cell)) return std::string(cell);
  return "'" + std::string(cell);
}

Result<std::string> CsvForSpreadsheets(std::string_view csv) {
  CsvStream stream(TextSource(csv));
  CsvRecord rec;
  std::string out;
  for (;;) {
    auto more = stream.next(rec);
    // A read error drops the text built so far; the caller gets the status alone.
    if (!more.ok()) return more.status();
    if (!*more) break;
    // Fields are changed between splitting and joining, so the test sees each cell's own first
    // character.
    for (std::string& field : rec.fields) field = SpreadsheetCell(field);
    out += CsvLine(rec.fields);
  }
  return out;
}

}  // namespace orvo
