// Column layout of labelled fields.
#include "lookup/form_layout.h"

namespace orvo::form {

int AddColumn(std::vector<Control>& controls, const Column& column,
              std::initializer_list<Row> rows) {
  int y = column.y;
  for (const Row& r : rows) {
    const int h = r.rows * kRowHeight - 2;
    if (r.label != nullptr && r.label[0] != '\0') {
      controls.push_back(
          {ControlKind::kStatic, r.labelId, r.label, column.x, y + 2, column.labelWidth - 2, 10});
    }
    const int w = r.fieldWidth > 0 ? r.fieldWidth : column.fieldWidth;
    const int fieldHeight = r.kind == ControlKind::kComboBox ? 60 : h;
    controls.push_back({r.kind, r.id, "", column.x + column.labelWidth, y, w, fieldHeight,
                        column.style | r.style, r.limit});
    y += r.rows * kRowHeight;
  }
  return y;
}

}  // namespace orvo::form
