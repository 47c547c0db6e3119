// The operations client -> server over loopback, byte for byte, and the NDR layout
// of every record against an offset computation of the test's own.
#include "serverlink/operations.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "fixed_server/fixed_orvo_server.h"
#include "platform/rpc/rpc_status.h"
#include "serverlink/member_tables.h"
#include "serverlink/orvo_client_stub.h"

namespace orvo {
namespace {

// Compares all bytes of the two objects, any padding included, so it suits plain records whose
// every byte is filled, not types that hold pointers or strings.
template <typename R>
bool Same(const R& a, const R& b) {
  return std::memcmp(&a, &b, sizeof(R)) == 0;
}

// The parameter is the RPC fragment size, given alike to the server and the client.
class EveryOperation : public ::testing::TestWithParam<std::uint16_t> {};

// The service in the server keeps the replies it will give and the requests it received. Each call
// is therefore checked in both directions: the reply against the service's own record, and the
// request against what the service stored.
TEST_P(EveryOperation, EveryOperationRoundTripsByteForByte) {
  const std::uint16_t frag = GetParam();
  FixedOrvoServer server(rpc::RpcServerOptions{frag});
  ASSERT_TRUE(server.listening());
  FixedOrvoService& s = server.service;
  OrvoClientStub api(rpc::RpcClientOptions{frag});
  ASSERT_TRUE(api.bind(server.serverName()).ok());

  ItemLookupRequest ireq;
  // Each request gets its own pattern number, 9 to 14 across this test, so the records sent are
  // not all filled from the same one.
  FillPattern(ireq, 9);
  ItemRecord item{};
  ASSERT_TRUE(api.itemLookup(ireq, item).ok());
  EXPECT_TRUE(Same(item, s.item));
  EXPECT_TRUE(Same(ireq, s.receivedItemRequest));

  CustomerLookupRequest creq;
  FillPattern(creq, 10);
  CustomerRecord cust{};
  ASSERT_TRUE(api.customerLookup(creq, cust).ok());
  EXPECT_TRUE(Same(cust, s.customer));
  EXPECT_TRUE(Same(creq, s.receivedCustomerRequest));

  // This record packs to 43030 bytes and is kept on the heap rather than the stack, as is the sale
  // further down.
  auto params = std::make_unique<ParametersRecord>();
  ASSERT_TRUE(api.getParameters(*params).ok());
  EXPECT_TRUE(Same(*params, s.parameters));

  CustomerNumberText number{};
  ASSERT_TRUE(api.nextCustomerNumber(number).ok());
  EXPECT_EQ(number, s.customerNumber);

  s.picture.assign(2001, 0x5C);
  PictureChunk chunk;
  FillPattern(chunk, 11);
  chunk.offsetOrSize = 0;
  // The call overwrites its argument with the reply, so a copy of the request is kept for the
  // comparison.
  const PictureChunk sent = chunk;
  ASSERT_TRUE(api.pictureChunk(chunk).ok());
  EXPECT_TRUE(Same(sent, s.receivedChunk));
  // The field goes out as the offset 0 and comes back as the size of the whole picture, 2001
  // bytes.
  EXPECT_EQ(std::int32_t{chunk.offsetOrSize}, 2001);
  EXPECT_EQ(chunk.data[1999], 0x5C);

  ButtonPage page;
  FillPattern(page, 12);
  const ButtonPage pageSent = page;
  ASSERT_TRUE(api.firstButtonPage(page).ok());
  EXPECT_TRUE(Same(pageSent, s.receivedPage));
  EXPECT_TRUE(Same(page, s.firstPage));
  // The page just received is passed on as the argument of the next call, and is replaced by the
  // reply.
  ASSERT_TRUE(api.nextButtonPage(page).ok());
  EXPECT_TRUE(Same(page, s.nextPage));

  CustomerRecord newCust;
  FillPattern(newCust, 13);
  // The status tells whether the call itself worked, while r carries the server's own answer. The
  // answers 3, 8, 1021 and -7 must arrive unchanged, and the negative one is still a successful
  // call.
  std::int32_t r = -1;
  s.addResult = 3;
  ASSERT_TRUE(api.addCustomer(newCust, r).ok());
  EXPECT_EQ(r, 3);
  EXPECT_TRUE(Same(newCust, s.receivedCustomer));
  s.amendResult = 8;
  ASSERT_TRUE(api.amendCustomer(newCust, r).ok());
  EXPECT_EQ(r, 8);

  auto sale = std::make_unique<TransactionRecord>();
  FillPattern(*sale, 14);
  s.saleResult = 1021;
  ASSERT_TRUE(api.commitSale(*sale, r).ok());
  EXPECT_EQ(r, 1021);
  EXPECT_TRUE(Same(*sale, s.receivedSale));
  s.refundResult = -7;
  ASSERT_TRUE(api.commitRefund(*sale, r).ok());
  EXPECT_EQ(r, -7);
  EXPECT_TRUE(Same(*sale, s.receivedRefund));

  // Eleven operations were called once each, so a count other than 1 means a call was repeated or
  // reached the wrong operation.
  for (int op = 0; op < 11; ++op) EXPECT_EQ(s.calls[op], 1) << op;
}

// At either size a sale of 31934 packed bytes has to be split over several fragments and joined
// again, while a lookup request of 38 fits into one.
INSTANTIATE_TEST_SUITE_P(FragmentSizes, EveryOperation, ::testing::Values(1432, 5840));

TEST(ForwardSale, GoesByteForByteAndAServerWithoutItAnswersOperationRange) {
  FixedOrvoServer server(rpc::RpcServerOptions{1432});
  ASSERT_TRUE(server.listening());
  FixedOrvoService& s = server.service;
  OrvoClientStub api(rpc::RpcClientOptions{1432});
  ASSERT_TRUE(api.bind(server.serverName()).ok());
  auto sale = std::make_unique<ForwardedSale>();
  FillPattern(*sale, 15);
  std::int32_t r = -1;
  // The service does not offer forwarding yet, so the call fails with the RPC status for an
  // unknown operation number. The same binding must remain usable, because the next call is made
  // without binding again.
  const Status missing = api.forwardSale(*sale, r);
  EXPECT_EQ(missing.rpcStatus(), rpc::kProcnumOutOfRange);

  s.forwardsSales = true;
  s.forwardResult = 4021;
  ASSERT_TRUE(api.forwardSale(*sale, r).ok());
  EXPECT_EQ(r, 4021);
  EXPECT_TRUE(Same(*sale, s.receivedForward));
  // Only the call that was served is counted, not the one refused before it.
  EXPECT_EQ(s.forwards, 1);
}

TEST(OperationsTable, IsInOpnumOrderWithTheDocumentedShapes) {
  const auto& ops = Operations();
  // An entry's position equals its operation number, so inserting or reordering entries breaks
  // lookups by number.
  for (std::size_t i = 0; i < ops.size(); ++i) EXPECT_EQ(static_cast<std::size_t>(ops[i].op), i);
  // Packed sizes of what goes each way.
  const std::size_t request[] = {38,   46,   0,     0,     2044,  1424, 1424,
                                 2094, 2094, 31934, 31934, 60032, 0,    31966};
  // Zero means no record goes that way. The long result is not included in these sizes: operations
  // 7 to 10 and 13 show 0 here and yet return a long.
  const std::size_t reply[] = {1874, 2094, 43030, 40, 2044, 1424, 1424, 0, 0, 0, 0, 60032, 4400, 0};
  ASSERT_EQ(ops.size(), std::size(request));
  for (std::size_t i = 0; i < ops.size(); ++i) {
    EXPECT_EQ(PackedSize(ops[i].request), request[i]) << i;
    EXPECT_EQ(PackedSize(ops[i].reply), reply[i]) << i;
    EXPECT_EQ(ops[i].returnsLong, (i >= 7 && i <= 10) || i == 13) << i;
    // The catalogue operations and forwarding run in the background, behind no box.
    EXPECT_EQ(ops[i].pleaseWait, i <= 1 || (i >= 7 && i <= 10)) << i;
  }
}

// Where each member of a layout lands in NDR, worked out here member by member: every
// primitive on a multiple of its size from the stub start, the structure on a multiple of
// its largest primitive.
struct Expected {
  std::vector<std::size_t> offsets;  // per member
  std::size_t end = 0;
};
// Example: three 1-byte elements followed by one 4-byte member give offsets 0 and 4 and an end of
// 8, with one byte of padding at 3. An array is aligned once, at its first element, since the
// others then follow in step. No padding is added after the last member.
Expected NdrOffsets(NdrLayout layout) {
  std::size_t largest = 1;
  for (const NdrMember& m : layout) largest = std::max(largest, NdrSize(m.type));
  Expected e;
  std::size_t at = 0;
  for (const NdrMember& m : layout) {
    const std::size_t a = NdrSize(m.type);
    while (at % a) ++at;
    e.offsets.push_back(at);
    at += a * m.count;
  }
  e.end = at;
  return e;
}

TEST(OperationsTable, RecordsGoOnTheWireMemberByMemberAtNdrAlignment) {
  struct Named {
    const char* name;
    NdrLayout layout;
    std::size_t packed;
    // Set for records whose wire form needs no padding, so that wire and packed sizes must agree.
    bool plain = false;
  };
  const Named records[] = {
      {"Parameters", ParametersLayout(), 43030},
      {"Item", ItemLayout(), 1874},
      {"Customer", CustomerLayout(), 2094},
      {"Transaction", TransactionLayout(), 31934},
      {"forwarded sale", ForwardedSaleLayout(), 31966},
      {"item lookup", ItemLookupRequestLayout(), 38, true},
      {"customer lookup", CustomerLookupRequestLayout(), 46, true},
      {"picture chunk", PictureChunkLayout(), 2044, true},
      {"button page", ButtonPageLayout(), 1424, true},
  };
  for (const Named& rec : records) {
    SCOPED_TRACE(rec.name);
    ASSERT_EQ(PackedSize(rec.layout), rec.packed);
    // Mark every member's first byte with its index (+1) in the packed image.
    std::vector<std::uint8_t> packed(rec.packed, 0);
    std::size_t at = 0;
    for (std::size_t i = 0; i < rec.layout.size(); ++i) {
      // The marker runs from 1 to 250 and then starts again, so member 249 gets 250 and member 250
      // gets 1. It always fits a byte and is never 0, which sets it apart from the untouched
      // bytes.
      packed[at] = static_cast<std::uint8_t>(i % 250 + 1);
      at += NdrSize(rec.layout[i].type) * rec.layout[i].count;
    }
    // A made-up operation whose request is the layout under test. This lets each record go through
    // the request encoder, including those that really travel only as replies.
    const Operation op{Op::kCommitSale, "", rec.layout, {}, false, false};
    const Bytes wire = EncodeRequestStub(op, packed);
    const Expected e = NdrOffsets(rec.layout);
    ASSERT_EQ(wire.size(), e.end);
    for (std::size_t i = 0; i < rec.layout.size(); ++i)
      ASSERT_EQ(wire[e.offsets[i]], static_cast<std::uint8_t>(i % 250 + 1)) << "member " << i;
    // Prefilled with a non-zero value, so that bytes the decoder fails to write do not pass for
    // the expected zeros.
    std::vector<std::uint8_t> back(rec.packed, 0xEE);
    ASSERT_TRUE(DecodeRequestStub(op, wire, back).ok());
    EXPECT_EQ(back, packed);
    // The plain structures have the same layout on the wire as in memory.
    if (rec.plain) {
      EXPECT_EQ(wire.size(), rec.packed);
    }
  }
}

TEST(OperationsTable, ShortOrLongStubsAreBadStubData) {
  const Operation& op = OperationOf(Op::kCommitSale);
  // The reply to a sale holds no record, only the 4-byte result, here 21.
  Bytes stub = EncodeReplyStub(op, {}, 21);
  std::int32_t r = 0;
  ASSERT_TRUE(DecodeReplyStub(op, stub, {}, r).ok());
  EXPECT_EQ(r, 21);
  // One byte too many, five instead of four, must be refused just like the three left by the
  // resize below, so a reply has to match its expected length exactly.
  stub.push_back(0);
  EXPECT_EQ(DecodeReplyStub(op, stub, {}, r).rpcStatus(), rpc::kBadStubData);
  stub.resize(3);
  EXPECT_EQ(DecodeReplyStub(op, stub, {}, r).rpcStatus(), rpc::kBadStubData);
}

}  // namespace
}  // namespace orvo
