#include "peripherals/byte_list.h"

#include <gtest/gtest.h>

#include <string>

namespace orvo {
namespace {

struct Case {
  std::string text;
  Bytes bytes;
};

class ByteListCases : public ::testing::TestWithParam<Case> {};

TEST_P(ByteListCases, ParsesByTheRule) {
  EXPECT_EQ(ParseByteList(GetParam().text), GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, ByteListCases,
    ::testing::Values(Case{"27,112,0,50,250", {27, 112, 0, 50, 250}},  // a drawer pulse
                      Case{",5", {0, 5}},                              // empty field is 0
                      Case{"27,64,", {27, 64, 0}},                     // trailing comma
                      Case{"", {0}},                                   // an empty list is one 0
                      Case{"11,10", {11, 10}},
                      Case{" 7, +8,-1", {7, 8, 255}},           // as atoi: space, sign
                      Case{"300,12x4,abc", {44, 12, 0}},        // low 8 bits; stops at x
                      Case{"99999999999999999999", {255}},      // saturates like atoi
                      Case{std::string("9,8\0,7", 5), {9, 8}},  // walking stops at NUL
                      // Only the first 32 characters count: the 33rd on is never read.
                      Case{"1,2,3,4,5,6,7,8,9,10,11,12,13,145,16",
                           {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}}));

TEST(ByteListField, ReadsUpToTheFieldEndWithoutNul) {
  char field[32];
  std::fill(std::begin(field), std::end(field), '1');  // no NUL anywhere
  const Bytes b = ParseByteListField(field, sizeof field);
  ASSERT_EQ(b.size(), 1u);
  EXPECT_EQ(b[0], static_cast<std::uint8_t>(-1));  // huge number saturates, low byte 0xff
}

}  // namespace
}  // namespace orvo
