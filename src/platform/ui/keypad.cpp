/*
 * Returns an edited copy and leaves the caller's text untouched; the digit argument matters for
 * the digit key alone.
 */
#include "platform/ui/keypad.h"

namespace orvo {

std::string KeypadEdit(std::string_view text, KeypadKey key, char digit) {
  std::string out(text);
  switch (key) {
    case KeypadKey::kDigit:
      out.push_back(digit);
      break;
    case KeypadKey::kClear:
      out.clear();
      break;
    case KeypadKey::kErase:
      if (!out.empty()) out.pop_back();
      break;
  }
  return out;
}

}  // namespace orvo
