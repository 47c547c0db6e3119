// Windows-1252 <-> UTF-8 at the boundary of the user interface.
#include "platform/base/cp1252.h"

#include <gtest/gtest.h>

namespace orvo {
namespace {

TEST(Cp1252, MapsHighBytesBothWays) {
  struct Case {
    const char* cp;
    const char* utf8;
  } cases[] = {
      {"Caf\xE9", "Caf\xC3\xA9"},  // Latin-1 range
      {"\x80"
       "5",
       "\xE2\x82\xAC"
       "5"},                                         // euro sign
      {"\x93hi\x94", "\xE2\x80\x9Chi\xE2\x80\x9D"},  // curly quotes
      {"\x9F\xFF", "\xC5\xB8\xC3\xBF"},              // Y diaeresis, y diaeresis
      {"\x81", "\xC2\x81"},                          // undefined byte kept as C1 control
      {"plain", "plain"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Cp1252ToUtf8(c.cp), c.utf8);
    EXPECT_EQ(Utf8ToCp1252(c.utf8), c.cp);
  }
}

TEST(Cp1252, UnmappableAndMalformedBecomeQuestionMarks) {
  EXPECT_EQ(Utf8ToCp1252("\xE4\xB8\xAD"
                         "x"),
            "?x");                                   // CJK character
  EXPECT_EQ(Utf8ToCp1252("\xF0\x9F\x98\x80"), "?");  // emoji
  EXPECT_EQ(Utf8ToCp1252("a\xC3"), "a?");            // cut sequence
  EXPECT_EQ(Utf8ToCp1252("\xC3"
                         "b"),
            "?b");  // lead byte without continuation
  EXPECT_EQ(Utf8ToCp1252("\x80"
                         "c"),
            "?c");                               // stray continuation
  EXPECT_EQ(Utf8ToCp1252("\xC0\xAF"), "?");      // overlong slash
  EXPECT_EQ(Utf8ToCp1252("\xED\xA0\x80"), "?");  // surrogate
}

}  // namespace
}  // namespace orvo
