// The transaction number as a Code 39 barcode on a printer page.
#pragma once

#include <cstdint>

namespace orvo {

class Canvas;
class Ui;

// Row 0 puts the code at the bottom of the page, a positive row below that text row (the
// line height is that of the selected font). Leaves the text alignment centred. On a page
// without a resolution nothing is drawn and "Unable to get printer" is shown on `ui`.
void DrawBarcode(Canvas& c, Ui* ui, std::int64_t number, int row);

}  // namespace orvo
