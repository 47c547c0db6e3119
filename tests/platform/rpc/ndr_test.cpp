// NDR structure layout against an offset computation of its own, and round trips.
#include "platform/rpc/ndr.h"

#include <gtest/gtest.h>

#include <array>
#include <numeric>
#include <vector>

namespace orvo::rpc {
namespace {

// struct { char c[3]; long q; short f; double p; char n[5]; }
constexpr NdrMember kExample[] = {{NdrType::kChar, 3},
                                  {NdrType::kInt32, 1},
                                  {NdrType::kInt16, 1},
                                  {NdrType::kDouble, 1},
                                  {NdrType::kChar, 5}};

TEST(Ndr, TheWorkedExampleIs29BytesWithItsPadding) {
  EXPECT_EQ(NdrAlignment(kExample), 8u);
  EXPECT_EQ(NdrWireSize(kExample), 29u);
  EXPECT_EQ(PackedSize(kExample), 22u);
  std::array<std::uint8_t, 22> packed;
  std::iota(packed.begin(), packed.end(), 1);
  Bytes wire;
  NdrWriter w(wire);
  w.Struct(kExample, packed);
  const Bytes expected = {1, 2,  3,  0,  4,  5,  6,  7,  8,  9,  0,  0,  0,  0, 0,
                          0, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22};
  EXPECT_EQ(wire, expected);
  // A following char parameter starts at 29.
  PutU8(wire, 0x5A);
  NdrReader r(wire);
  std::array<std::uint8_t, 22> back{};
  ASSERT_TRUE(r.Struct(kExample, back));
  EXPECT_EQ(back, packed);
  EXPECT_EQ(r.position(), 29u);
}

TEST(Ndr, PiecesJoinToWhatTheWriterWrites) {
  std::array<std::uint8_t, 22> packed;
  std::iota(packed.begin(), packed.end(), 1);
  Bytes written;
  NdrWriter w(written);
  w.Struct(kExample, packed);
  std::vector<ByteSpan> pieces;
  ASSERT_TRUE(NdrPieces(kExample, packed, pieces));
  Bytes joined;
  for (ByteSpan p : pieces) PutBytes(joined, p);
  EXPECT_EQ(joined, written);
  // A short image is refused and leaves the pieces as they were.
  EXPECT_FALSE(NdrPieces(kExample, ByteSpan(packed).first(21), pieces));
  std::size_t n = 0;
  for (ByteSpan p : pieces) n += p.size();
  EXPECT_EQ(n, written.size());
}

TEST(Ndr, StructureAlignsToItsLargestMemberAfterEarlierData) {
  Bytes wire;
  NdrWriter w(wire);
  const std::uint8_t c = 7;
  constexpr NdrMember kChar[] = {{NdrType::kChar, 1}};
  w.Struct(kChar, ByteSpan(&c, 1));
  std::array<std::uint8_t, 22> packed{};
  w.Struct(kExample, packed);
  EXPECT_EQ(wire.size(), 8u + 29u);  // one char, seven pad, then the structure
  w.Int32(-2);
  EXPECT_EQ(wire.size(), 40u + 4u);  // 37 aligned up to 40
  NdrReader r(wire);
  std::uint8_t c2 = 0;
  std::array<std::uint8_t, 22> back{};
  std::int32_t v = 0;
  ASSERT_TRUE(r.Struct(kChar, std::span<std::uint8_t>(&c2, 1)));
  ASSERT_TRUE(r.Struct(kExample, back));
  ASSERT_TRUE(r.Int32(v));
  EXPECT_EQ(v, -2);
  EXPECT_TRUE(r.atEnd());
}

TEST(Ndr, ShortStubFailsAndStaysFailed) {
  Bytes wire(28, 0);
  NdrReader r(wire);
  std::array<std::uint8_t, 22> back{};
  EXPECT_FALSE(r.Struct(kExample, back));
  std::int32_t v = 0;
  EXPECT_FALSE(r.Int32(v));
  EXPECT_FALSE(r.ok());
}

// Pieces of every size (as fragments cut a stub) decode to what the joined stub decodes to;
// a byte too many fails, a byte too few is not complete.
TEST(Ndr, StreamedPiecesDecodeAsTheJoinedStub) {
  std::array<std::uint8_t, 22> packed;
  std::iota(packed.begin(), packed.end(), 1);
  Bytes wire;
  NdrWriter(wire).Struct(kExample, packed);
  for (std::size_t cut = 1; cut <= wire.size(); ++cut) {
    std::array<std::uint8_t, 22> got{};
    NdrStreamReader r(kExample, got);
    for (std::size_t at = 0; at < wire.size(); at += cut)
      ASSERT_TRUE(r.add(ByteSpan(wire).subspan(at, std::min(cut, wire.size() - at)))) << cut;
    EXPECT_TRUE(r.complete()) << cut;
    EXPECT_EQ(got, packed) << cut;
  }
  std::array<std::uint8_t, 22> got{};
  NdrStreamReader tooMany(kExample, got);
  EXPECT_TRUE(tooMany.add(wire));
  const std::uint8_t extra = 0;
  EXPECT_FALSE(tooMany.add(ByteSpan(&extra, 1)));
  EXPECT_FALSE(tooMany.complete());
  NdrStreamReader tooFew(kExample, got);
  EXPECT_TRUE(tooFew.add(ByteSpan(wire).first(wire.size() - 1)));
  EXPECT_FALSE(tooFew.complete());
  std::array<std::uint8_t, 21> small{};
  EXPECT_FALSE(NdrStreamReader(kExample, small).ok());
}

}  // namespace
}  // namespace orvo::rpc
