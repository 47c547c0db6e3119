// Code 39 bars in the 0.01 mm mapping mode, centred on the page.
#include "printing/barcode.h"

#include <string>

#include "platform/gdi/canvas.h"
#include "platform/ui/ui.h"
#include "printing/code39.h"

namespace orvo {

namespace {

// Draws "*", the padded digits and "*" as one filled rectangle per bar module, with y growing
// upwards. The anchor is found in device units and converted under the new mapping mode, which
// therefore has to be set first. After drawing, the brush and mapping mode are put back.
constexpr int kModule = 40;       // 0.4 mm
constexpr int kBarHeight = 1000;  // 10 mm

}  // namespace

void DrawBarcode(Canvas& c, Ui* ui, std::int64_t number, int row) {
  // The anchor is in device units, so the line height is taken in device units too.
  const TextMetrics tm = c.textMetrics();
  const int lineHeight = tm.height + tm.externalLeading;
  const MapMode previous = c.setMapMode(MapMode::kHiMetric);
  const int horzRes = c.deviceCaps(DeviceCap::kHorzRes);
  const int vertRes = c.deviceCaps(DeviceCap::kVertRes);
  if (c.deviceCaps(DeviceCap::kLogPixelsX) == 0 || c.deviceCaps(DeviceCap::kLogPixelsY) == 0) {
    if (ui) ui->messageBox(Owner::kMainWindow, "Unable to get printer", "Problem");
    c.setMapMode(previous);
    return;
  }
  const std::string digits = BarcodeDigits(number);
  const std::string code = "*" + digits + "*";
  const Brush oldBrush = c.setBrush(kBlackBrush);

  // With a line height of 50, row 2 gives y = (2 + 4) * 50 = 300.
  const Point deviceAnchor{horzRes / 2, row == 0
                                            ? vertRes - c.deviceCaps(DeviceCap::kPhysicalOffsetY)
                                            : (row + 4) * lineHeight};
  const Point anchor = c.deviceToLogical(deviceAnchor);
  const int n = static_cast<int>(digits.size());
  // Half the total width to the left: four digits and two stars take 6 * 40 * 13 = 3120, so the
  // code starts 1560 (15.6 mm) before the anchor.
  const int x0 = anchor.x - (n + 2) * kModule * kCode39Pitch / 2;
  // The height in mm times 5 is 5% of it in 0.01 mm: 297 mm gives 1485, so the bars start 14.85 mm
  // above the anchor and reach down 10 mm.
  const int top = anchor.y + 5 * c.deviceCaps(DeviceCap::kVertSize);
  for (int pos = 0; pos < static_cast<int>(code.size()); ++pos) {
    const std::string_view pattern = Code39Pattern(code[static_cast<std::size_t>(pos)]);
    for (int m = 0; m < static_cast<int>(pattern.size()); ++m) {
      if (pattern[static_cast<std::size_t>(m)] != '1') continue;
      // Module 3 of the second character lies at x0 + (13 + 3) * 40; neighbouring bar modules
      // touch and so form a wide bar.
      const int left = x0 + (kCode39Pitch * pos + m) * kModule;
      c.rectangle(Rect{left, top, left + kModule, top - kBarHeight});
    }
  }
  c.setBrush(oldBrush);
  c.setMapMode(previous);
  c.setTextAlign(TextAlign::kCentre);
}

}  // namespace orvo
