// The SQL side of a field table: the column list, reading a row and binding it. Column k of a
// statement made from ColumnList is field k, so rows are read by an index fixed by the table.
#pragma once

#include <string>

#include "shop/row_fields.h"
#include "store/statement.h"

namespace orvo {

// "a, b, c" of the fields (all, or only those of the row's own table), each after `prefix`.
template <typename Row>
std::string ColumnList(const FieldTable<Row>& table, bool ownOnly = false, const char* prefix = "",
                       const char* otherPrefix = "") {
  std::string out;
  for (const auto& f : table) {
    if (ownOnly && !f.ownTable) continue;
    if (!out.empty()) out += ", ";
    out += f.ownTable ? prefix : otherPrefix;
    out += f.column;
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
  for (const auto& f : table) n += f.ownTable ? 1 : 0;
  return n;
}

// Field k from column `first` + k.
template <typename Row>
void ReadFields(const FieldTable<Row>& table, const Statement& s, Row& r, int first = 0) {
  for (std::size_t k = 0; k < table.size(); ++k) {
    const auto& a = table[k].access;
    const int col = first + static_cast<int>(k);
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
        else
          a.text(r) = s.text(col);
        break;
    }
  }
}

// Binds the fields of the row's own table in order, as the next parameters.
template <typename Row>
void BindFields(const FieldTable<Row>& table, Statement& q, const Row& r) {
  for (const auto& f : table) {
    if (!f.ownTable) continue;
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
}

}  // namespace orvo
