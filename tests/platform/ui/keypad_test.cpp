// The one keypad rule: digits append, C clears, CE erases the last character.
#include "platform/ui/keypad.h"

#include <gtest/gtest.h>

namespace orvo {
namespace {

TEST(Keypad, DigitClearAndErase) {
  struct Case {
    const char* before;
    KeypadKey key;
    char digit;
    const char* after;
  };
  const Case cases[] = {
      {"", KeypadKey::kDigit, '4', "4"}, {"12", KeypadKey::kDigit, '0', "120"},
      {"12", KeypadKey::kClear, 0, ""},  {"", KeypadKey::kClear, 0, ""},
      {"12", KeypadKey::kErase, 0, "1"}, {"", KeypadKey::kErase, 0, ""},  // nothing to erase
  };
  for (const Case& c : cases)
    EXPECT_EQ(KeypadEdit(c.before, c.key, c.digit), c.after) << c.before << " " << int(c.key);
}

}  // namespace
}  // namespace orvo
