// Logical <-> device conversion of the two mapping modes, shared by every canvas.
#pragma once

#include "platform/gdi/canvas.h"

namespace orvo {

// One hundredth of a millimetre per unit: 2540 units to the inch.
inline constexpr int kHiMetricPerInch = 2540;

Point LogicalToDevice(MapMode mode, Point p, int dpiX, int dpiY);
Point DeviceToLogical(MapMode mode, Point p, int dpiX, int dpiY);
// A rectangle converted corner by corner and put back into left <= right, top <= bottom.
Rect RectToDevice(MapMode mode, const Rect& r, int dpiX, int dpiY);
// A length (pen width, font height) along x or y.
int LengthToDevice(MapMode mode, int length, int dpi);
int LengthToLogical(MapMode mode, int length, int dpi);

}  // namespace orvo
