// A stored row's fields, each described once: its name (the CSV column and the form field),
// its SQL column, its kind and limits, its web label and whether a form may change it, and
// how to reach the row member. The SQL texts, the CSV columns and the web forms are made from
// these tables, so a field is named in one place.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

namespace orvo {

enum class FieldKind {
  kWhole,  // an integer within [lo, hi]
  kFlag,   // 0 or 1
  kMoney,  // two decimals; `lo` < 0 allows amounts below zero
  kText,   // Windows-1252 text of at most `hi` characters
  kDate,   // dd/mm/yyyy or empty
};

// How a field reaches its row member: whole numbers and flags as int64, money as double,
// texts and dates as a string.
template <typename Row>
struct FieldAccess {
  std::int64_t (*getWhole)(const Row&) = nullptr;
  void (*setWhole)(Row&, std::int64_t) = nullptr;
  double (*getReal)(const Row&) = nullptr;
  void (*setReal)(Row&, double) = nullptr;
  const std::string& (*getText)(const Row&) = nullptr;
  std::string& (*text)(Row&) = nullptr;
  // A text that is not a string member (a sale's kind): set from the stored text.
  void (*setText)(Row&, const std::string&) = nullptr;
  // A text the database keeps sealed (card numbers): the sealed bytes, stored as a BLOB.
  std::vector<std::uint8_t>& (*sealed)(Row&) = nullptr;
  const std::vector<std::uint8_t>& (*getSealed)(const Row&) = nullptr;
};

namespace fields_detail {
template <auto M>
struct MemberOf;
template <typename R, typename T, T R::*M>
struct MemberOf<M> {
  using Row = R;
  using Type = T;
};
}  // namespace fields_detail

// The access of member M (int, int64, bool, double or std::string).
template <auto M>
constexpr FieldAccess<typename fields_detail::MemberOf<M>::Row> Member() {
  using Row = typename fields_detail::MemberOf<M>::Row;
  using T = typename fields_detail::MemberOf<M>::Type;
  FieldAccess<Row> a;
  if constexpr (std::is_same_v<T, std::string>) {
    a.getText = [](const Row& r) -> const std::string& { return r.*M; };
    a.text = [](Row& r) -> std::string& { return r.*M; };
  } else if constexpr (std::is_floating_point_v<T>) {
    a.getReal = [](const Row& r) { return double{r.*M}; };
    a.setReal = [](Row& r, double v) { r.*M = v; };
  } else {
    static_assert(std::is_integral_v<T>);
    a.getWhole = [](const Row& r) { return static_cast<std::int64_t>(r.*M); };
    a.setWhole = [](Row& r, std::int64_t v) { r.*M = static_cast<T>(v); };
  }
  return a;
}

template <typename Row>
struct RowField {
  const char* name;    // CSV column and form field
  const char* column;  // SQL column
  FieldKind kind;
  std::int64_t lo = 0, hi = 0;
  const char* label = nullptr;  // the web form's caption; the name when null
  bool editable = true;         // false: a form shows it but never changes it
  bool ownTable = true;         // false: kept in a table of its own (an item's stock)
  FieldAccess<Row> access;
  bool written = true;  // false: kept by the database (a count of replays), never inserted
};

template <typename Row>
using FieldTable = std::vector<RowField<Row>>;

// The column's type as each dialect's schema writes it. A sealed text is a BLOB in PostgreSQL;
// SQLite's column keeps TEXT, as earlier servers stored clear numbers there.
template <typename Row>
const char* SqlType(const RowField<Row>& f, bool postgres) {
  switch (f.kind) {
    case FieldKind::kWhole:
    case FieldKind::kFlag:
      return postgres ? "bigint" : "INTEGER";
    case FieldKind::kMoney:
      return postgres ? "double precision" : "REAL";
    case FieldKind::kText:
    case FieldKind::kDate:
      break;
  }
  if (f.access.sealed && postgres) return "bytea";
  return postgres ? "text" : "TEXT";
}

// The form's caption: the label with a text's width, as the till's record bounds it.
template <typename Row>
std::string FieldLabel(const RowField<Row>& f) {
  if (!f.label) return f.name;
  if (f.kind == FieldKind::kText) return std::string(f.label) + " (" + std::to_string(f.hi) + ")";
  return f.label;
}

template <typename Row>
const RowField<Row>* FindField(const FieldTable<Row>& table, const std::string& name) {
  for (const auto& f : table)
    if (name == f.name) return &f;
  return nullptr;
}

}  // namespace orvo
