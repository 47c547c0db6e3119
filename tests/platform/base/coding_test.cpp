/*
 * Checks the little-endian writers and the bounds-checked Reader that takes the same values back,
 * including its failure state and its alignment.
 */
#include "platform/base/coding.h"

#include <gtest/gtest.h>

namespace orvo {
namespace {

TEST(Coding, PutAndReadBackLittleEndian) {
  Bytes b;
  PutU8(b, 0x01);
  PutU16(b, 0x0302);
  PutU32(b, 0x07060504);
  PutU64(b, 0x0f0e0d0c0b0a0908ull);
  ASSERT_EQ(b.size(), 15u);
  // The constants are chosen so that, lowest byte first, the 1 + 2 + 4 + 8 bytes count up from 1
  // to 15.
  for (std::size_t i = 0; i < b.size(); ++i) EXPECT_EQ(b[i], i + 1);
  Reader r(b);
  std::uint8_t a = 0;
  std::uint16_t c = 0;
  std::uint32_t d = 0;
  std::uint64_t e = 0;
  EXPECT_TRUE(r.U8(a) && r.U16(c) && r.U32(d) && r.U64(e));
  EXPECT_EQ(e, 0x0f0e0d0c0b0a0908ull);
  EXPECT_EQ(r.remaining(), 0u);
}

TEST(Coding, ShortInputFailsAndStaysFailed) {
  Bytes b{1, 2, 3};
  Reader r(b);
  std::uint32_t v = 7;
  EXPECT_FALSE(r.U32(v));
  // A failed read leaves its target as it was.
  EXPECT_EQ(v, 7u);
  std::uint8_t x;
  EXPECT_FALSE(r.U8(x));  // a failed reader never resumes
  EXPECT_FALSE(r.ok());
}

TEST(Coding, AlignFromOrigin) {
  Bytes b(16, 0);
  Reader r(b);
  r.Skip(5);
  EXPECT_TRUE(r.AlignFrom(1, 4));  // origin 1: positions 1, 5, 9 are aligned
  EXPECT_EQ(r.position(), 5u);
  // With origin 0 the next multiple of 8 after position 5 is 8.
  EXPECT_TRUE(r.AlignFrom(0, 8));
  EXPECT_EQ(r.position(), 8u);
}

}  // namespace
}  // namespace orvo
