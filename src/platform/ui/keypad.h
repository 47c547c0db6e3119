// The on-screen keypads (the main window's, the logon dialog's): what a digit, clear or erase
// key does to the text it types into. One rule for every keypad.
#pragma once

#include <string>
#include <string_view>

namespace orvo {

enum class KeypadKey { kDigit, kClear, kErase };

// `text` after the key: the digit appended, cleared, or its last character erased (an empty
// text stays empty).
std::string KeypadEdit(std::string_view text, KeypadKey key, char digit = '0');

}  // namespace orvo
