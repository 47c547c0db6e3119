// Columns of a CSV table: each parses one field into a row member (with a message when the
// value is bad) and formats it back. Tables of these describe the item and customer files.
#pragma once

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/cp1252.h"
#include "platform/base/number_text.h"
#include "shop/row_fields.h"

namespace orvo {

template <typename Row>
struct CsvColumn {
  const char* name;
  // Empty on success, else what is wrong with the value.
  std::string (*parseFn)(const RowField<Row>* field, const std::string& value, Row& row);
  std::string (*formatFn)(const RowField<Row>* field, const Row& row);
  const RowField<Row>* field = nullptr;  // the field table's entry, when made from one

  std::string parse(const std::string& value, Row& row) const { return parseFn(field, value, row); }
  std::string format(const Row& row) const { return formatFn(field, row); }
};

// Empty when the Windows-1252 text holds no control character, else why it is refused:
// captions, receipts and the pole display's port would get the byte as it is.
inline std::string ControlCharacterIn(std::string_view ansi) {
  for (const char ch : ansi) {
    const auto b = static_cast<unsigned char>(ch);
    if (b < 0x20 || b == 0x7F || b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D) {
      char why[64];
      std::snprintf(why, sizeof why, "holds a control character (code %u)", b);
      return why;
    }
  }
  return {};
}

// Empty when the UTF-8 text is Windows-1252 text of at most `maxBytes` characters without a
// control character, else why it is refused.
inline std::string CheckTillText(const std::string& v, std::size_t maxBytes) {
  // Printable ASCII, as nearly every field is, is its own Windows-1252 form.
  bool plain = true;
  for (const char ch : v) {
    if (ch < 0x20 || ch == 0x7F) {  // negative for every byte above 0x7F
      plain = false;
      break;
    }
  }
  if (plain)
    return v.size() > maxBytes ? "longer than " + std::to_string(maxBytes) + " characters" : "";
  auto ansi = Utf8ToCp1252Strict(v);
  if (!ansi) return "holds a character the tills cannot show (only Windows-1252 text)";
  if (std::string why = ControlCharacterIn(*ansi); !why.empty()) return why;
  if (ansi->size() > maxBytes) return "longer than " + std::to_string(maxBytes) + " characters";
  return {};
}

// Each checks one value and, when it is good, stores it; "" on success, else what is wrong.
inline std::string ParseWhole(const std::string& v, std::int64_t lo, std::int64_t hi,
                              std::int64_t& out) {
  std::int64_t n = 0;
  const char* end = v.data() + v.size();
  auto [p, ec] = std::from_chars(v.data(), end, n);
  if (v.empty() || ec != std::errc() || p != end) return "not a whole number";
  if (n < lo || n > hi) return "must be " + std::to_string(lo) + " to " + std::to_string(hi);
  out = n;
  return {};
}

inline std::string ParseFlag(const std::string& v, bool& out) {
  if (v == "0" || v == "1") {
    out = v == "1";
    return {};
  }
  return "must be 0 or 1";
}

// An amount with at most two decimals; `negative` allows amounts below zero (balances).
inline std::string ParseMoney(const std::string& v, bool negative, double& out) {
  double d = 0;
  const char* end = v.data() + v.size();
  auto [p, ec] = std::from_chars(v.data(), end, d, std::chars_format::fixed);
  if (v.empty() || ec != std::errc() || p != end || !std::isfinite(d)) return "not an amount";
  const auto dot = v.find('.');
  if (dot != std::string::npos && v.size() - dot - 1 > 2) return "more than two decimals";
  if (!negative && d < 0) return "must not be negative";
  if (std::fabs(d) > 99999999.99) return "too large";
  out = d;
  return {};
}

// dd/mm/yyyy or empty.
inline std::string CheckDate(const std::string& v) {
  if (v.empty()) return {};
  int d = 0, m = 0, y = 0;
  char tail = 0;
  if (v.size() != 10 || std::sscanf(v.c_str(), "%2d/%2d/%4d%c", &d, &m, &y, &tail) != 3 || d < 1 ||
      d > 31 || m < 1 || m > 12 || y < 1900) {
    return "not a date dd/mm/yyyy";
  }
  return {};
}

// The column of a field of a row's field table: its checks are the field's kind and limits.
template <typename Row>
std::string ParseField(const RowField<Row>* f, const std::string& v, Row& r) {
  switch (f->kind) {
    case FieldKind::kWhole: {
      std::int64_t n = 0;
      std::string why = ParseWhole(v, f->lo, f->hi, n);
      if (why.empty()) f->access.setWhole(r, n);
      return why;
    }
    case FieldKind::kFlag: {
      bool b = false;
      std::string why = ParseFlag(v, b);
      if (why.empty()) f->access.setWhole(r, b ? 1 : 0);
      return why;
    }
    case FieldKind::kMoney: {
      double d = 0;
      std::string why = ParseMoney(v, f->lo < 0, d);
      if (why.empty()) f->access.setReal(r, d);
      return why;
    }
    case FieldKind::kText:
      if (std::string why = CheckTillText(v, static_cast<std::size_t>(f->hi)); !why.empty())
        return why;
      break;
    case FieldKind::kDate:
      if (std::string why = CheckDate(v); !why.empty()) return why;
      break;
  }
  f->access.text(r) = v;
  return {};
}

template <typename Row>
std::string FormatField(const RowField<Row>* f, const Row& r) {
  switch (f->kind) {
    case FieldKind::kWhole:
      return std::to_string(f->access.getWhole(r));
    case FieldKind::kFlag:
      return f->access.getWhole(r) ? "1" : "0";
    case FieldKind::kMoney:
      return FormatMoney(f->access.getReal(r));
    case FieldKind::kText:
    case FieldKind::kDate:
      break;
  }
  return f->access.getText(r);
}

template <typename Row>
CsvColumn<Row> FieldColumn(const RowField<Row>& f) {
  return {f.name, &ParseField<Row>, &FormatField<Row>, &f};
}

// The columns of a field table, in its order.
template <typename Row>
std::vector<CsvColumn<Row>> FieldColumns(const FieldTable<Row>& table) {
  std::vector<CsvColumn<Row>> cols;
  cols.reserve(table.size());
  for (const auto& f : table) cols.push_back(FieldColumn(f));
  return cols;
}

}  // namespace orvo
