// A small RFC 4180 reader and writer.
#include "csv/csv_reader.h"

#include <algorithm>

namespace orvo {

namespace {
// Turns bytes pulled from a source into CSV records, and fields back into CSV text. The stream
// keeps a sliding buffer: peek refills it a chunk at a time, skip only moves the position, and
// next walks over both to build one record per call. ReadCsv runs the same stream over text in
// memory until the end or the first error. The writing side quotes fields that hold a separator, a
// quote or a line end, so that the reader gets them back whole.
constexpr std::size_t kChunk = 64 * 1024;
}  // namespace

int CsvStream::peek(std::size_t ahead) {
  // Loops because the source may hand over fewer bytes than are needed to reach `ahead`. Bytes
  // already consumed are dropped first, which bounds the buffer; the refill may move it, so no
  // pointer into buffer_ outlives a peek.
  while (pos_ + ahead >= buffer_.size() && !end_) {
    buffer_.erase(0, pos_);
    pos_ = 0;
    const std::size_t had = buffer_.size();
    buffer_.resize(had + kChunk);
    const std::size_t got = source_(buffer_.data() + had, kChunk);
    buffer_.resize(had + got);
    if (got == 0) end_ = true;
  }
  return pos_ + ahead < buffer_.size() ? static_cast<unsigned char>(buffer_[pos_ + ahead]) : -1;
}

Result<bool> CsvStream::next(CsvRecord& rec) {
  if (!started_) {
    started_ = true;
    // Each test waits for the one before it, and nothing is skipped unless all three bytes match.
    if (peek(0) == 0xEF && peek(1) == 0xBB && peek(2) == 0xBF) skip(3);
  }
  for (;;) {  // blank lines
    const int c = peek();
    if (c < 0) return false;
    if (c == '\n') {
      skip();
    } else if (c == '\r' && peek(1) == '\n') {
      skip(2);
    } else {
      break;
    }
    ++line_;
  }
  rec.line = line_;
  // The fields' strings are kept from record to record, so that their buffers are reused.
  std::size_t count = 0;
  for (;;) {
    if (count == rec.fields.size()) rec.fields.emplace_back();
    std::string& field = rec.fields[count++];
    field.clear();
    if (peek() == '"') {
      // line_ moves on over line ends inside the quotes, so the opening line is kept for the
      // error.
      const int quoteLine = line_;
      skip();
      bool closed = false;
      while (peek() >= 0) {
        const char ch = static_cast<char>(peek());
        skip();
        if (ch == '"') {
          // A doubled quote stands for one: "a""b" gives a"b. A single one closes the field.
          if (peek() == '"') {
            field += '"';
            skip();
          } else {
            closed = true;
            break;
          }
        } else {
          if (ch == '\n') ++line_;
          field += ch;
        }
      }
      if (!closed) {
        return Status::Invalid("line " + std::to_string(quoteLine) +
                               ": a quoted field is not closed");
      }
      const int c = peek();
      if (c >= 0 && c != ',' && c != '\n' && !(c == '\r' && (peek(1) == '\n' || peek(1) < 0))) {
        return Status::Invalid("line " + std::to_string(line_) + ": text after a closing quote");
      }
    } else {
      for (;;) {
        // The plain run up to the next special byte in the buffer, in one piece.
        if (peek() < 0) break;
        // These pointers are used up before the next peek, which may move the buffer.
        const char* begin = buffer_.data() + pos_;
        const char* end = buffer_.data() + buffer_.size();
        const char* stop = begin;
        while (stop != end && *stop != ',' && *stop != '\n' && *stop != '\r' && *stop != '"')
          ++stop;
        field.append(begin, stop);
        pos_ += static_cast<std::size_t>(stop - begin);
        const int c = peek();
        if (c < 0 || c == ',' || c == '\n' || (c == '\r' && (peek(1) < 0 || peek(1) == '\n')))
          break;
        if (c == '"') {
          return Status::Invalid("line " + std::to_string(line_) +
                                 ": a quote inside a field that does not start with one");
        }
        // Also takes the first ordinary byte of a new chunk, when the run above stopped at the
        // buffer's end.
        field += static_cast<char>(c);  // a CR inside the field
        skip();
      }
    }
    const int c = peek();
    if (c < 0) {
      // Cuts off fields left over from a longer record before this one.
      rec.fields.resize(count);
      return true;
    }
    if (c == ',') {
      skip();
      continue;
    }
    skip();  // LF, or CR of CR LF or of the text's end
    if (c == '\r' && peek() == '\n') skip();
    ++line_;
    rec.fields.resize(count);
    return true;
  }
}

CsvStream::Source TextSource(std::string_view text) {
  // The lambda owns its view and shortens it on each call; once it is empty, the 0 returned ends
  // the stream.
  return [text](char* buffer, std::size_t capacity) mutable {
    const std::size_t n = std::min(capacity, text.size());
    std::copy_n(text.data(), n, buffer);
    text.remove_prefix(n);
    return n;
  };
}

Result<std::vector<CsvRecord>> ReadCsv(std::string_view text) {
  CsvStream stream(TextSource(text));
  std::vector<CsvRecord> out;
  for (;;) {
    CsvRecord rec;
    auto more = stream.next(rec);
    if (!more.ok()) return more.status();
    if (!*more) return out;
    out.push_back(std::move(rec));
  }
}

std::string CsvField(std::string_view v) {
  // For example, 5" pipe is written as "5"" pipe".
  const bool quote = v.find_first_of(",\"\r\n") != std::string_view::npos ||
                     (!v.empty() && (v.front() == ' ' || v.back() == ' '));
  if (!quote) return std::string(v);
  std::string out = "\"";
  for (char ch : v) {
    if (ch == '"') out += '"';
    out += ch;
  }
  out += '"';
  return out;
}

std::string CsvLine(const std::vector<std::string>& fields) {
  std::string out;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i) out += ',';
    out += CsvField(fields[i]);
  }
  out += "\r\n";
  return out;
}

}  // namespace orvo
