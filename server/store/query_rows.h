// A prepared statement's rows gathered into a container: the loop, the status check and the
// reset every query of many rows repeats, written once.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <type_traits>

#include "store/statement.h"

namespace orvo {

// Column `col` of the current row as a T (text, 64-bit whole number or real).
template <typename T>
T ColumnAs(const Statement& s, int col) {
  if constexpr (std::is_same_v<T, std::string>)
    return s.text(col);
  else if constexpr (std::is_floating_point_v<T>)
    return static_cast<T>(s.real(col));
  else
    return static_cast<T>(s.int64(col));
}

// Steps `s` through its rows, `add(s, out)` for each; the statement's failure, if it fails.
// A statement that ran to its end is reset for its next use.
template <typename Out, typename Add>
Result<Out> CollectRows(Statement& s, Add add) {
  Out out;
  while (s.step()) add(s, out);
  if (!s.status().ok()) return s.status();
  s.reset();
  return out;
}

// A query of two columns as column 0 -> column 1 (a later row of the same key wins).
template <typename K, typename V>
Result<std::map<K, V>> RowsAsMap(Statement& s) {
  return CollectRows<std::map<K, V>>(s, [](const Statement& row, std::map<K, V>& out) {
    out[ColumnAs<K>(row, 0)] = ColumnAs<V>(row, 1);
  });
}

}  // namespace orvo
