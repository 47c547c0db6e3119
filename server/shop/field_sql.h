// The SQL side of a field table: the column lists, reading a row (by the result's column names,
// resolved once per prepared statement) and binding it (in table order).
#pragma once

#include <string>
#include <string_view>

#include "shop/row_fields.h"
#include "store/statement.h"

namespace orvo {

// The column as both dialects read it: a keyword of either (web_changes' user, which
// PostgreSQL reads as the session's role) in double quotes, any other name bare.
inline std::string SqlColumn(std::string_view column) {
  static constexpr std::string_view kKeywords[] = {
      "all",     "analyse",  "analyze", "and",     "any",        "as",         "asc",    "both",
      "case",    "cast",     "check",   "collate", "column",     "constraint", "create", "default",
      "desc",    "distinct", "do",      "else",    "end",        "except",     "false",  "for",
      "foreign", "from",     "grant",   "group",   "having",     "in",         "index",  "into",
      "is",      "join",     "key",     "limit",   "not",        "null",       "offset", "on",
      "only",    "or",       "order",   "primary", "references", "returning",  "select", "table",
      "then",    "to",       "true",    "union",   "unique",     "user",       "using",  "values",
      "when",    "where",    "window",  "with"};
  for (std::string_view k : kKeywords)
    if (column == k) return "\"" + std::string(column) + "\"";
  return std::string(column);
}

// "a, b, c" of the fields (all, or only those of the row's own table), each after `prefix`.
template <typename Row>
std::string ColumnList(const FieldTable<Row>& table, bool ownOnly = false, const char* prefix = "",
                       const char* otherPrefix = "") {
  std::string out;
  for (const auto& f : table) {
    if (ownOnly && (!f.ownTable || !f.written)) continue;
    if (!out.empty()) out += ", ";
    out += f.ownTable ? prefix : otherPrefix;
    out += SqlColumn(f.column);
  }
  return out;
}

// The select list: each field's column, named as the field's column in the result (which the
// reader resolves by name), after `prefix` (or `otherPrefix` for a field of another table).
template <typename Row>
std::string SelectList(const FieldTable<Row>& table, const char* prefix = "",
                       const char* otherPrefix = "") {
  std::string out;
  for (const auto& f : table) {
    if (!out.empty()) out += ", ";
    out += f.ownTable ? prefix : otherPrefix;
    out += SqlColumn(f.column);
    if (*(f.ownTable ? prefix : otherPrefix)) {
      out += " AS ";
      out += SqlColumn(f.column);
    }
  }
  return out;
}

// "?from, ?from+1, ..." for `count` parameters.
inline std::string Placeholders(int count, int from = 1) {
  std::string out;
  for (int k = 0; k < count; ++k) out += (k ? ", ?" : "?") + std::to_string(from + k);
  return out;
}

template <typename Row>
int OwnFieldCount(const FieldTable<Row>& table) {
  int n = 0;
  for (const auto& f : table) n += f.ownTable && f.written ? 1 : 0;
  return n;
}

// The column of each field in the statement's result, by the columns' names: resolved at the
// first row a prepared statement gives through `table`, then kept with it (-1: not selected).
template <typename Row>
const std::vector<int>& FieldColumnsOf(const FieldTable<Row>& table, const Statement& s) {
  Statement::FieldColumns& cached = s.fieldColumns();
  if (cached.table == &table) return cached.column;
  cached.column.assign(table.size(), -1);
  const int n = s.columnCount();
  for (int col = 0; col < n; ++col) {
    const std::string name = s.columnName(col);
    for (std::size_t k = 0; k < table.size(); ++k)
      if (cached.column[k] < 0 && name == table[k].column) cached.column[k] = col;
  }
  cached.table = &table;
  return cached.column;
}

// The fields of the current row, each from the column of its name.
template <typename Row>
void ReadFields(const FieldTable<Row>& table, const Statement& s, Row& r) {
  const std::vector<int>& columns = FieldColumnsOf(table, s);
  for (std::size_t k = 0; k < table.size(); ++k) {
    const int col = columns[k];
    if (col < 0) continue;
    const auto& a = table[k].access;
    switch (table[k].kind) {
      case FieldKind::kWhole:
      case FieldKind::kFlag:
        a.setWhole(r, s.int64(col));
        break;
      case FieldKind::kMoney:
        a.setReal(r, s.real(col));
        break;
      case FieldKind::kText:
      case FieldKind::kDate:
        // A sealed card number is a BLOB; a clear text an earlier server stored is text.
        if (a.sealed && s.isBlob(col))
          a.sealed(r) = s.blob(col);
        else if (a.setText)
          a.setText(r, s.text(col));
        else
          a.text(r) = s.text(col);
        break;
    }
  }
}

// Binds one field as the next parameter (a sealed text as its bytes).
template <typename Row>
void BindField(const RowField<Row>& f, Statement& q, const Row& r) {
  const auto& a = f.access;
  switch (f.kind) {
    case FieldKind::kWhole:
    case FieldKind::kFlag:
      q.add(a.getWhole(r));
      break;
    case FieldKind::kMoney:
      q.add(a.getReal(r));
      break;
    case FieldKind::kText:
    case FieldKind::kDate:
      if (a.getSealed && !a.getSealed(r).empty())
        q.addBlob(a.getSealed(r).data(), a.getSealed(r).size());
      else
        q.add(a.getText(r));
      break;
  }
}

// Binds the written fields of the row's own table in order, as the next parameters.
template <typename Row>
void BindFields(const FieldTable<Row>& table, Statement& q, const Row& r) {
  for (const auto& f : table) {
    if (f.ownTable && f.written) BindField(f, q, r);
  }
}

}  // namespace orvo
