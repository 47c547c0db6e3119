// Lays labelled fields out in columns for the lookup forms' templates: one row per field, the
// label on the left, the field after it (a row without a label starts its field at the
// column's left edge).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "platform/ui/dialog_template.h"

namespace orvo::form {

inline constexpr int kRowHeight = 14;

struct Row {
  const char* label;
  int id;
  int fieldWidth = 0;  // 0: the column's width
  int limit = 0;       // characters kept (0 = no limit)
  ControlKind kind = ControlKind::kEdit;
  int rows = 1;             // a taller field spans this many rows
  int labelId = -1;         // the label's id, for forms that hide it
  std::uint32_t style = 0;  // added to the column's style
};

struct Column {
  int x = 8, y = 8;
  int labelWidth = 50;
  int fieldWidth = 80;
  std::uint32_t style = kStyleNone;  // every field of the column (read-only on display forms)
};

// Appends the rows' labels and fields; returns the y below the last row.
int AddColumn(std::vector<Control>& controls, const Column& column,
              std::initializer_list<Row> rows);

}  // namespace orvo::form
