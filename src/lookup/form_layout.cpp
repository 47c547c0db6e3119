// Column layout of labelled fields.
#include "lookup/form_layout.h"

namespace orvo::form {

int AddColumn(std::vector<Control>& controls, const Column& column,
              std::initializer_list<Row> rows) {
  int y = column.y;
  for (const Row& r : rows) {
    // Two units of each row are kept free as a gap: one row gives 14 - 2 = 12, two rows give 28 -
    // 2 = 26.
    const int h = r.rows * kRowHeight - 2;
    if (r.label != nullptr && r.label[0] != '\0') {
      controls.push_back(
          {ControlKind::kStatic, r.labelId, r.label, column.x, y + 2, column.labelWidth - 2, 10});
    }
    const int w = r.fieldWidth > 0 ? r.fieldWidth : column.fieldWidth;
    // A combo box's height includes its drop-down list, hence 60 here; y still advances by rows *
    // kRowHeight, so the next row is not pushed down.
    const int fieldHeight = r.kind == ControlKind::kComboBox ? 60 : h;
    // A field without a label starts where the labels do.
    const bool labelled = r.label != nullptr && r.label[0] != '\0';
    const int x = labelled ? column.x + column.labelWidth : column.x;
    controls.push_back({r.kind, r.id, "", x, y, w, fieldHeight, column.style | r.style, r.limit});
    y += r.rows * kRowHeight;
  }
  return y;
}

}  // namespace orvo::form
