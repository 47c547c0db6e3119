// CSV text (RFC 4180: quoted fields, "" inside quotes, CRLF or LF line ends, an optional UTF-8
// byte order mark) into records, each with the line it starts on.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/base/status.h"

namespace orvo {

struct CsvRecord {
  int line = 0;  // 1-based line of the record's first character
  std::vector<std::string> fields;
};

// Blank lines are skipped. Errors name the line: an unterminated quoted field, a quote in
// the middle of an unquoted field, or text after a closing quote.
Result<std::vector<CsvRecord>> ReadCsv(std::string_view text);

// One field for writing: quoted when it holds a comma, quote, CR or LF, or starts or ends with
// a space.
std::string CsvField(std::string_view value);
std::string CsvLine(const std::vector<std::string>& fields);

}  // namespace orvo
