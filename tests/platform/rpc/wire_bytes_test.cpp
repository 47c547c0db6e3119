// The worked bind, bind_ack, request and fault bytes, and the UUID wire form.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/rpc/fragments.h"
#include "platform/rpc/pdu.h"

namespace orvo::rpc {
namespace {

// Turns spaced hex text into bytes for comparison with encoder output. Digits are paired by count,
// so "d0 16" and "d016" give the same two bytes, and rows of a literal may join without a space.
// Setting bit 32 folds upper case to lower. An odd last digit is dropped, and other characters are
// not rejected, so the text must be clean hex.
Bytes Hex(const std::string& text) {
  Bytes out;
  unsigned v = 0;
  int n = 0;
  for (char c : text) {
    if (c == ' ' || c == '\n') continue;
    v = v * 16 + static_cast<unsigned>(
                     std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (c | 32) - 'a' + 10);
    if (++n == 2) {
      out.push_back(static_cast<std::uint8_t>(v));
      v = 0;
      n = 0;
    }
  }
  return out;
}

// In kBind the first UUID field, 4ba0d271, shows as 71 d2 a0 4b, and version 1.0 follows the UUID
// as 01 00 00 00.
const SyntaxId kOrvo{Uuid::Of("4ba0d271-91f4-4284-a0ce-237bd90ae0d2"), 1, 0};

// 72 bytes, the 0x48 at offset 8: a 16-byte header, 12 bytes up to the context count, 4 for the
// context, then two syntaxes of 20 bytes each. Any edit that changes the size must change that
// length too.
const char* kBind =
    "05 00 0b 03 10 00 00 00 48 00 00 00 01 00 00 00"
    "d0 16 d0 16 00 00 00 00 01 00 00 00 00 00 01 00"
    "71 d2 a0 4b f4 91 84 42 a0 ce 23 7b d9 0a e0 d2"
    "01 00 00 00 04 5d 88 8a eb 1c c9 11 9f e8 08 00"
    "2b 10 48 60 02 00 00 00";
// The address length 04 00 counts the zero after "135". Address and length end at byte 30, so two
// pad bytes bring the result list to offset 32; the total is 60, or 0x3c.
const char* kBindAck =
    "05 00 0c 03 10 00 00 00 3c 00 00 00 01 00 00 00 d0 16 d0 16 34 12 00 00 04 00 31 33 35 00"
    "00 00 01 00 00 00 00 00 00 00 04 5d 88 8a eb 1c c9 11 9f e8 08 00 2b 10 48 60 02 00 00 00";
const char* kFault =
    "05 00 03 23 10 00 00 00 20 00 00 00 02 00 00 00 18 00 00 00 00 00 00 00 02 00 01 1c 00 00 00 "
    "00";

// The first three fields go out low byte first, so 1ceb becomes eb 1c, while the last eight bytes
// keep their order.
TEST(WireBytes, UuidGoesOnTheWireWithSwappedFields) {
  Bytes out;
  kNdrSyntax.uuid.Put(out);
  EXPECT_EQ(out, Hex("04 5d 88 8a eb 1c c9 11 9f e8 08 00 2b 10 48 60"));
  Reader in(out);
  Uuid back;
  ASSERT_TRUE(back.Read(in));
  EXPECT_EQ(back.ToString(), "8a885d04-1ceb-11c9-9fe8-08002b104860");
  // One digit short in the last group, then a letter where a hyphen belongs.
  EXPECT_FALSE(Uuid::Parse("8a885d04-1ceb-11c9-9fe8-08002b10486").has_value());
  EXPECT_FALSE(Uuid::Parse("8a885d04x1ceb-11c9-9fe8-08002b104860").has_value());
}

TEST(WireBytes, BindAndBindAckMatchTheWorkedExample) {
  BindBody bind{5840, 5840, 0, {ContextElement{0, kOrvo, {kNdrSyntax}}}};
  // Encoding and decoding are each held to the same literal, so matching mistakes in both
  // directions cannot cancel out.
  EXPECT_EQ(EncodeBind(PduType::kBind, 1, bind), Hex(kBind));
  BindAckBody ack{5840, 5840, 0x1234, "135", {ContextResult{kAccepted, 0, kNdrSyntax}}};
  EXPECT_EQ(EncodeBindAck(PduType::kBindAck, 1, ack), Hex(kBindAck));

  auto decoded = DecodeBind(Hex(kBind));
  ASSERT_TRUE(decoded.has_value());
  ASSERT_EQ(decoded->contexts.size(), 1u);
  EXPECT_EQ(decoded->contexts[0].abstract, kOrvo);
  EXPECT_EQ(decoded->contexts[0].transfers[0], kNdrSyntax);
  auto decodedAck = DecodeBindAck(Hex(kBindAck));
  ASSERT_TRUE(decodedAck.has_value());
  EXPECT_EQ(decodedAck->secondaryAddress, "135");
  EXPECT_EQ(decodedAck->assocGroup, 0x1234u);
  ASSERT_EQ(decodedAck->results.size(), 1u);
  EXPECT_EQ(decodedAck->results[0].transfer, kNdrSyntax);
}

TEST(WireBytes, FaultMatchesTheWorkedExample) {
  // The two flag values combine to 0x23, and 24 is the hint, 0x18 on the wire.
  EXPECT_EQ(EncodeFault(kWholePdu | kDidNotExecute, 2, FaultBody{24, 0, 0, 0x1C010002}),
            Hex(kFault));
  auto f = DecodeFault(Hex(kFault));
  ASSERT_TRUE(f.has_value());
  EXPECT_EQ(f->status, 0x1C010002u);
}

// Keeps the 16 common bytes plus hint, context id and opnum. The PDU must hold at least 24 bytes.
Bytes Header24(const Bytes& pdu) { return Bytes(pdu.begin(), pdu.begin() + 24); }

TEST(WireBytes, RequestHeadersMatchTheWorkedExample) {
  Bytes eight(8, 0xAA);
  auto one = FragmentRequest(2, 0, 9, eight, 5840);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(Header24(one[0]),
            Hex("05 00 00 03 10 00 00 00 20 00 00 00 02 00 00 00 08 00 00 00 00 00 09 00"));

  Bytes stub(43030);
  for (std::size_t i = 0; i < stub.size(); ++i) stub[i] = static_cast<std::uint8_t>(i * 7);
  // Each full fragment carries 5808 stub bytes and is 5832 long. Seven of them take 40656 of the
  // 43030 bytes, leaving 2374 for the eighth, whose length is 2398, or 0x095e.
  auto frags = FragmentRequest(2, 0, 9, stub, 5840);
  ASSERT_EQ(frags.size(), 8u);
  EXPECT_EQ(Header24(frags[0]),
            Hex("05 00 00 01 10 00 00 00 c8 16 00 00 02 00 00 00 16 a8 00 00 00 00 09 00"));
  // The hint counts the stub bytes still to come, this fragment included: 43030 - 5808 = 37222.
  const std::uint32_t hints[] = {37222, 31414, 25606, 19798, 13990, 8182};
  for (int i = 1; i <= 6; ++i) {
    auto h = ParseHeader(frags[i]);
    ASSERT_TRUE(h.has_value());
    EXPECT_EQ(h->flags, 0);
    EXPECT_EQ(h->fragLength, 5832);
    EXPECT_EQ(LoadU32(frags[i].data() + 16), hints[i - 1]);
  }
  EXPECT_EQ(Header24(frags[7]),
            Hex("05 00 00 02 10 00 00 00 5e 09 00 00 02 00 00 00 46 09 00 00 00 00 09 00"));

  Bytes concatenated;
  for (const Bytes& f : frags) PutBytes(concatenated, f);
  EXPECT_EQ(RequestWire(2, 0, 9, stub, 5840), concatenated);

  Reassembler joined(1 << 20);
  for (const Bytes& f : frags) {
    auto h = ParseHeader(f);
    auto body = DecodeRequest(f);
    ASSERT_TRUE(h && body);
    ASSERT_TRUE(
        joined.add({h->type, h->flags, h->callId, body->contextId, body->opnum, body->stub}).ok());
  }
  ASSERT_TRUE(joined.complete());
  EXPECT_EQ(joined.take(), stub);
}

// A stub given as pieces goes out as the same bytes as the joined stub, however the pieces
// fall across fragment boundaries (empty pieces included).
TEST(WireBytes, GatheredStubPiecesMatchTheJoinedStub) {
  Bytes stub(20000);
  for (std::size_t i = 0; i < stub.size(); ++i) stub[i] = static_cast<std::uint8_t>(i * 13);
  // Ascending offsets into the stub. 5808 and 11616 are fragment boundaries, a repeated 3 gives
  // empty pieces in the middle, and 0 and 20000 give them at the ends.
  const std::vector<std::vector<std::size_t>> cuts = {
      {}, {0}, {5808}, {1, 5807, 5808, 5809}, {3, 3, 3, 11616, 19999}, {20000}};
  for (const auto& at : cuts) {
    std::vector<ByteSpan> pieces;
    std::size_t from = 0;
    for (std::size_t to : at) {
      pieces.push_back(ByteSpan(stub).subspan(from, to - from));
      from = to;
    }
    pieces.push_back(ByteSpan(stub).subspan(from));
    // The spans in parts own no bytes, so headers and stub have to outlive the joining below.
    Bytes headers, wire;
    std::vector<ByteSpan> parts;
    RequestParts(4, 0, 9, std::span<const ByteSpan>(pieces), 5840, headers, parts);
    for (ByteSpan p : parts) PutBytes(wire, p);
    EXPECT_EQ(wire, RequestWire(4, 0, 9, stub, 5840)) << at.size() << " cuts";
  }
  Bytes headers, wire;
  std::vector<ByteSpan> parts;
  // No pieces at all must still produce the request that an empty stub gives.
  RequestParts(4, 0, 9, std::span<const ByteSpan>(), 5840, headers, parts);
  for (ByteSpan p : parts) PutBytes(wire, p);
  EXPECT_EQ(wire, RequestWire(4, 0, 9, {}, 5840));
}

}  // namespace
}  // namespace orvo::rpc
