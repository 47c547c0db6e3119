// Logical <-> device conversion of the two mapping modes (MulDiv rounding).
#include "platform/gdi/map_mode.h"

#include <algorithm>
#include <cstdint>

namespace orvo {
namespace {

// a * b / c rounded half away from zero, as MulDiv does; 0 when c is 0.
int MulDiv(int a, int b, int c) {
  if (c == 0) return 0;
  // The product of two ints can exceed 32 bits, so it is formed in 64.
  const std::int64_t n = static_cast<std::int64_t>(a) * b;
  const std::int64_t d = c;
  const std::int64_t half = (d < 0 ? -d : d) / 2;
  // Division truncates towards zero, so half the divisor is first added away from zero: -5 * 1 / 2
  // becomes (-5 - 1) / 2 = -3.
  const std::int64_t q =
      ((n < 0) != (d < 0)) ? (n - (n < 0 ? half : -half)) / d : (n + (n < 0 ? -half : half)) / d;
  return static_cast<int>(std::clamp<std::int64_t>(q, INT32_MIN, INT32_MAX));
}

}  // namespace

Point LogicalToDevice(MapMode mode, Point p, int dpiX, int dpiY) {
  if (mode == MapMode::kText) return p;
  // Metric y points up, hence the negation: at 96 dpi, y = -2540 lands 96 pixels below the origin.
  return {MulDiv(p.x, dpiX, kHiMetricPerInch), MulDiv(-p.y, dpiY, kHiMetricPerInch)};
}

Point DeviceToLogical(MapMode mode, Point p, int dpiX, int dpiY) {
  if (mode == MapMode::kText) return p;
  // A dpi of 0 gives 0 through MulDiv instead of a division by zero.
  return {MulDiv(p.x, kHiMetricPerInch, dpiX), -MulDiv(p.y, kHiMetricPerInch, dpiY)};
}

Rect RectToDevice(MapMode mode, const Rect& r, int dpiX, int dpiY) {
  const Point a = LogicalToDevice(mode, {r.left, r.top}, dpiX, dpiY);
  const Point b = LogicalToDevice(mode, {r.right, r.bottom}, dpiX, dpiY);
  // In kHiMetric the top has the larger y, so the converted corners may swap and are sorted again.
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

int LengthToDevice(MapMode mode, int length, int dpi) {
  return mode == MapMode::kText ? length : MulDiv(length, dpi, kHiMetricPerInch);
}

int LengthToLogical(MapMode mode, int length, int dpi) {
  return mode == MapMode::kText ? length : MulDiv(length, kHiMetricPerInch, dpi);
}

}  // namespace orvo
