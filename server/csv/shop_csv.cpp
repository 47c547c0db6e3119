// Column tables of the item and customer files, and the generic parse/format over them.
#include "csv/shop_csv.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <set>

#include "csv/csv_columns.h"
#include "csv/csv_reader.h"
#include "shop/customer_fields.h"
#include "shop/item_fields.h"

namespace orvo {
// Turns CSV text into item or customer rows and back. Both directions use one column table per row
// type, made from the shop's field table, so names, limits and formatting agree. Reading ends in
// ParseStream, which checks the header, parses each record in the header's column order and hands
// rows to a sink; the whole-text functions give it a sink that fills a vector. A streaming caller
// may already have been handed rows when a later line fails, so it must discard what its sink
// stored whenever the result is an error.
const std::vector<CsvColumn<ItemRow>>& ItemColumns() {
  // Built at the first call and then shared. Each column keeps a pointer to its field table entry,
  // so the table from ItemFields must live as long as this one.
  static const std::vector<CsvColumn<ItemRow>> cols = FieldColumns(ItemFields());
  return cols;
}

const std::vector<CsvColumn<CustomerRow>>& CustomerColumns() {
  static const std::vector<CsvColumn<CustomerRow>> cols = FieldColumns(CustomerFields());
  return cols;
}

namespace {
// A field as the message quotes it: control characters written as \xNN, so that the
// message itself carries none.
std::string Quoted(const std::string& field) {
  std::string out;
  for (const char ch : field) {
    // Char may be signed: without the cast, a UTF-8 byte such as 0xC3 would be negative, count as
    // below 0x20 and be escaped. A tab becomes \x09.
    const auto b = static_cast<unsigned char>(ch);
    if (b < 0x20 || b == 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", b);
      out += hex;
    } else {
      out += ch;
    }
  }
  return out;
}

// Reads the header and then each record into a row for `sink`; stops handing rows on at the
// first bad line, but reads on to count the bad lines. Numbers seen are kept compactly (not
// the rows), and repeated ones are found by sorting them at the end.
template <typename Row>
Result<std::size_t> ParseStream(CsvStream& stream, const std::vector<CsvColumn<Row>>& cols,
                                const char* required2, std::string (*check)(const Row&),
                                const std::function<Status(const Row&)>& sink,
                                std::set<std::string>* columns = nullptr) {
  CsvRecord header;
  auto more = stream.next(header);
  if (!more.ok()) return more.status();
  // The stream skips blank lines, so a file of blank lines alone ends here too.
  if (!*more) return Status::Invalid("the file is empty: the first line must name the columns");
  // `order[f]` is the column of field f in every record, so the file may put its columns in any
  // order.
  std::vector<const CsvColumn<Row>*> order;
  std::set<std::string> seen;
  for (const std::string& name : header.fields) {
    const CsvColumn<Row>* col = nullptr;
    for (const auto& c : cols) {
      if (name == c.name) col = &c;
    }
    if (!col)
      return Status::Invalid("line " + std::to_string(header.line) + ": unknown column \"" + name +
                             "\"");
    if (!seen.insert(name).second) {
      return Status::Invalid("line " + std::to_string(header.line) + ": column \"" + name +
                             "\" appears twice");
    }
    order.push_back(col);
  }
  // Other columns may be left out; their members then keep the row's defaults. "number" is needed
  // for both files because repeated rows are found by it.
  for (const char* needed : {"number", required2}) {
    if (!seen.count(needed)) {
      return Status::Invalid("line " + std::to_string(header.line) + ": the column \"" + needed +
                             "\" is missing");
    }
  }
  if (columns) *columns = seen;  // before the first row reaches the sink
  struct Seen {
    std::int64_t number;
    int line;
  };
  std::vector<Seen> numbers;
  std::string first;
  int firstLine = 0;
  int bad = 0;
  std::size_t stored = 0;
  auto fail = [&](int line, std::string error) {
    if (bad++ == 0 || line < firstLine) {
      first = std::move(error);
      firstLine = line;
    }
  };
  CsvRecord rec;
  // One row, set back to the defaults for each record, so that its texts keep their buffers.
  const Row blank{};
  Row row;
  for (;;) {
    more = stream.next(rec);
    // An error in the CSV syntax ends the run at once, and its message replaces any bad line noted
    // so far.
    if (!more.ok()) return more.status();
    if (!*more) break;
    auto at = [&rec] { return "line " + std::to_string(rec.line); };
    std::string error;
    if (rec.fields.size() != order.size()) {
      error = at() + ": " + std::to_string(rec.fields.size()) + " fields where the header has " +
              std::to_string(order.size());
    }
    // Clears what the previous record left, which would otherwise show through in columns the file
    // lacks.
    row = blank;
    // Stops at the first bad field. A wrong field count has already set `error`, so the loop is
    // skipped and never indexes past the record's fields.
    for (std::size_t f = 0; error.empty() && f < order.size(); ++f) {
      std::string why = order[f]->parse(rec.fields[f], row);
      if (!why.empty())
        error = at() + ", field \"" + order[f]->name + "\": " + why + " (\"" +
                Quoted(rec.fields[f]) + "\")";
    }
    // The row check sees only rows whose fields all parsed, so a line yields one message at most.
    if (error.empty()) {
      if (std::string why = check(row); !why.empty()) error = at() + ", " + why;
    }
    if (!error.empty()) {
      fail(rec.line, std::move(error));
      continue;
    }
    // Noted even after a bad line, so that later repeats are still counted. Rows refused above are
    // not noted and cannot make another line a repeat.
    numbers.push_back(Seen{row.number, rec.line});
    if (bad == 0) {
      if (Status s = sink(row); !s.ok()) return s;
      ++stored;
    }
  }
  // The line breaks ties, since std::sort does not keep equal elements in order; each group then
  // starts with its earliest line.
  std::sort(numbers.begin(), numbers.end(), [](const Seen& a, const Seen& b) {
    return a.number != b.number ? a.number < b.number : a.line < b.line;
  });
  for (std::size_t k = 1; k < numbers.size(); ++k) {
    if (numbers[k].number != numbers[k - 1].number) continue;
    std::size_t firstOf = k - 1;
    while (firstOf > 0 && numbers[firstOf - 1].number == numbers[k].number) --firstOf;
    fail(numbers[k].line, "line " + std::to_string(numbers[k].line) +
                              ", field \"number\": " + std::to_string(numbers[k].number) +
                              " is already on line " + std::to_string(numbers[firstOf].line));
  }
  if (bad) {
    // The first message stands for one of them: three bad lines give "(and 2 more bad lines)".
    if (bad > 1) first += " (and " + std::to_string(bad - 1) + " more bad lines)";
    return Status::Invalid(first + "; nothing was imported");
  }
  return stored;
}

template <typename Row>
Result<std::vector<Row>> Parse(std::string_view text, const std::vector<CsvColumn<Row>>& cols,
                               const char* required2, std::string (*check)(const Row&),
                               std::set<std::string>* columns = nullptr) {
  CsvStream stream(TextSource(text));
  std::vector<Row> rows;
  // Row is spelled out because it cannot be deduced from a lambda where a std::function is
  // expected.
  auto n = ParseStream<Row>(
      stream, cols, required2, check,
      [&rows](const Row& row) {
        // Must copy: ParseStream reuses the same row for the next record.
        rows.push_back(row);
        return Status::Ok();
      },
      columns);
  // Rows gathered before the bad line are dropped here, so a caller gets all rows or none.
  if (!n.ok()) return n.status();
  return rows;
}

std::string CheckItem(const ItemRow& r) {
  return r.description.empty() ? "field \"description\": must not be empty" : "";
}
std::string CheckCustomer(const CustomerRow& r) {
  return r.name.size() < 2 ? "field \"name\": must have at least two characters" : "";
}

// The header is written from the same table as the values, so the import accepts the names. No
// rows give the header alone.
template <typename Row>
std::string Format(const std::vector<Row>& rows, const std::vector<CsvColumn<Row>>& cols) {
  std::vector<std::string> fields;
  for (const auto& c : cols) fields.push_back(c.name);
  std::string out = CsvLine(fields);
  for (const Row& r : rows) {
    fields.clear();
    for (const auto& c : cols) fields.push_back(c.format(r));
    out += CsvLine(fields);
  }
  return out;
}

template <typename Row>
std::vector<std::string> Names(const std::vector<CsvColumn<Row>>& cols) {
  std::vector<std::string> out;
  for (const auto& c : cols) out.push_back(c.name);
  return out;
}

}  // namespace

std::string CheckItemRow(const ItemRow& r) { return CheckItem(r); }
std::string CheckCustomerRow(const CustomerRow& r) { return CheckCustomer(r); }

Result<std::vector<ItemRow>> ParseItemsCsv(std::string_view text) {
  return ParseItemsCsv(text, ItemColumns());
}
// `cols` must contain "number" and "description": a header is refused both when it names a column
// outside the table and when it lacks one of these two.
Result<std::vector<ItemRow>> ParseItemsCsv(std::string_view text,
                                           const std::vector<CsvColumn<ItemRow>>& cols) {
  return Parse<ItemRow>(text, cols, "description", CheckItem);
}
// `columns` receives the header's names once the header is accepted; a refused header leaves it as
// it was.
Result<std::vector<ItemRow>> ParseItemsCsv(std::string_view text, std::set<std::string>& columns) {
  return Parse<ItemRow>(text, ItemColumns(), "description", CheckItem, &columns);
}
Result<std::vector<CustomerRow>> ParseCustomersCsv(std::string_view text) {
  return Parse<CustomerRow>(text, CustomerColumns(), "name", CheckCustomer);
}
// The result is the number of rows the sink accepted.
Result<std::size_t> StreamItemsCsv(CsvStream& stream,
                                   const std::function<Status(const ItemRow&)>& sink) {
  return ParseStream<ItemRow>(stream, ItemColumns(), "description", CheckItem, sink);
}
// `columns` is filled before the first call of `sink`, which can therefore use it to tell a column
// that was left out from one holding a default value.
Result<std::size_t> StreamItemsCsvColumns(CsvStream& stream,
                                          const std::function<Status(const ItemRow&)>& sink,
                                          std::set<std::string>& columns) {
  return ParseStream<ItemRow>(stream, ItemColumns(), "description", CheckItem, sink, &columns);
}
Result<std::size_t> StreamCustomersCsv(CsvStream& stream,
                                       const std::function<Status(const CustomerRow&)>& sink) {
  return ParseStream<CustomerRow>(stream, CustomerColumns(), "name", CheckCustomer, sink);
}
std::string ItemsToCsv(const std::vector<ItemRow>& items) { return Format(items, ItemColumns()); }
std::string ItemsToCsv(const std::vector<ItemRow>& items,
                       const std::vector<CsvColumn<ItemRow>>& cols) {
  return Format(items, cols);
}
std::string CustomersToCsv(const std::vector<CustomerRow>& customers) {
  return Format(customers, CustomerColumns());
}
std::vector<std::string> ItemCsvColumns() { return Names(ItemColumns()); }
std::vector<std::string> CustomerCsvColumns() { return Names(CustomerColumns()); }

}  // namespace orvo
