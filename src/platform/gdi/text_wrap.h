// Breaking text into the lines of a box, the same way on every canvas.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace orvo {

// Explicit line breaks ("\n", "\r\n") always break. With `wordBreak`, a line is also broken
// at the last blank before it would pass `width`; a single word wider than the box keeps a
// line of its own (it is clipped, not split). Blanks at a break are dropped.
std::vector<std::string> WrapText(std::string_view text, int width, bool wordBreak,
                                  const std::function<int(std::string_view)>& measure);

// Number of code points of UTF-8 text (bytes that do not continue a sequence).
int CodePointCount(std::string_view utf8);

}  // namespace orvo
