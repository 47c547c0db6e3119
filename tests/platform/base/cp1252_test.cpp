// Windows-1252 <-> UTF-8 at the boundaries of till and server, and the one upper-casing.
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

TEST(Cp1252, StrictFormRefusesWhatHasNoByte) {
  EXPECT_EQ(Utf8ToCp1252Strict("Caf\xC3\xA9 \xE2\x82\xAC"), "Caf\xE9 \x80");
  EXPECT_EQ(Utf8ToCp1252Strict(""), "");
  for (const char* bad :
       {"\xE4\xB8\xAD", "\xF0\x9F\x98\x80", "a\xC3", "\x80", "\xC0\xAF", "\xED\xA0\x80"})
    EXPECT_FALSE(Utf8ToCp1252Strict(bad).has_value()) << bad;
}

// Every byte survives the trip out to UTF-8 (database, CSV, screen) and back, in both forms.
TEST(Cp1252, EveryByteRoundTrips) {
  for (int b = 1; b < 256; ++b) {
    const std::string cp(1, static_cast<char>(b));
    const std::string utf8 = Cp1252ToUtf8(cp);
    EXPECT_EQ(Utf8ToCp1252(utf8), cp) << b;
    ASSERT_TRUE(Utf8ToCp1252Strict(utf8).has_value()) << b;
    EXPECT_EQ(*Utf8ToCp1252Strict(utf8), cp) << b;
  }
}

TEST(Cp1252, UpperCasingOfTheCodePage) {
  EXPECT_EQ(UpperCaseCp1252("abc xyz 09"), "ABC XYZ 09");
  EXPECT_EQ(UpperCaseCp1252("\xE0\xE9\xFE\xF7"), "\xC0\xC9\xDE\xF7");  // ÷ has no capital
  EXPECT_EQ(UpperCaseCp1252("\x9A\x9C\x9E\xFF"), "\x8A\x8C\x8E\x9F");  // š œ ž ÿ
  EXPECT_EQ(UpperCaseCp1252("\xDF\xB5"), "\xDF\xB5");                  // ß and µ stay
}

// The till upper-cases a typed code in the record's code page (the entry box, code entry
// mode); the server compares the stored UTF-8 code by its upper-cased Windows-1252 form. For
// every byte, both sides come to the same byte, so whatever the till sends finds its item.
TEST(Cp1252, TillCodeEntryAndServerFoldAgreeOnEveryByte) {
  for (int b = 1; b < 256; ++b) {
    const std::string typed(1, static_cast<char>(b));
    // The till: the text typed (UTF-8 at the window) to the record's upper-cased byte.
    const std::string sent = UpperCaseCp1252(Utf8ToCp1252(Cp1252ToUtf8(typed)));
    // The server: the code as stored (UTF-8) and the code as received, folded.
    const std::string stored = UpperCaseUtf8ToCp1252(Cp1252ToUtf8(typed));
    const std::string received = UpperCaseUtf8ToCp1252(Cp1252ToUtf8(sent));
    EXPECT_EQ(sent, stored) << b;
    EXPECT_EQ(received, stored) << b;
  }
}

}  // namespace
}  // namespace orvo
