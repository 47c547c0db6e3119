// CSV text (RFC 4180: quoted fields, "" inside quotes, CRLF or LF line ends, an optional UTF-8
// byte order mark) into records, each with the line it starts on.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/status.h"

namespace orvo {

struct CsvRecord {
  int line = 0;  // 1-based line of the record's first character
  std::vector<std::string> fields;
};

// Records one at a time from a source of bytes, so that a file of any size is read in
// bounded memory. Blank lines are skipped. Errors name the line: an unterminated quoted
// field, a quote in the middle of an unquoted field, or text after a closing quote.
class CsvStream {
 public:
  // Fills up to `capacity` bytes, returns how many; 0 at the end.
  using Source = std::function<std::size_t(char* buffer, std::size_t capacity)>;
  explicit CsvStream(Source source) : source_(std::move(source)) {}

  // The next record into `rec`; false at the end of the text.
  Result<bool> next(CsvRecord& rec);

 private:
  int peek(std::size_t ahead = 0);  // -1 past the end
  void skip(std::size_t n = 1) { pos_ += n; }

  Source source_;
  std::string buffer_;
  std::size_t pos_ = 0;
  bool end_ = false;
  bool started_ = false;
  int line_ = 1;
};

// The whole text at once.
Result<std::vector<CsvRecord>> ReadCsv(std::string_view text);
// A source over text that outlives the stream.
CsvStream::Source TextSource(std::string_view text);

// One field for writing: quoted when it holds a comma, quote, CR or LF, or starts or ends with
// a space.
std::string CsvField(std::string_view value);
std::string CsvLine(const std::vector<std::string>& fields);

}  // namespace orvo
