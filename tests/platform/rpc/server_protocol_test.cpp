// What the server does with each kind of PDU, bad ones included: bind outcomes, faults,
// interleaved and oversized fragments, and what closes the connection.
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "platform/rpc/fragments.h"
#include "platform/rpc/ndr.h"
#include "platform/rpc/pdu_stream.h"
#include "platform/rpc/rpc_server.h"
#include "platform/rpc/rpc_status.h"
#include "platform/rpc/server_association.h"

namespace orvo::rpc {
namespace {

const SyntaxId kIf{Uuid::Of("0b6edbfa-4a24-4fc6-8a23-942b1eca65d1"), 1, 0};
// Offered where a transfer syntax belongs, this UUID asks for bind-time feature negotiation. It is
// answered with kNegotiateAck, neither accepted nor rejected.
const SyntaxId kFeatures{Uuid::Of("6cb71c2c-9812-4540-0300-000000000000"), 1, 0};

// Drives a ServerAssociation directly with encoded PDUs, without a socket. The result of onPdu
// stands for the connection staying open, and `out` holds the PDUs the server would send back.
class Association : public ::testing::Test {
 protected:
  Association() {
    // Added after `assoc` was constructed, and binding to it still works, so the association looks
    // at this list itself and not at a copy. The 3 makes opnums 0 to 2 valid.
    interfaces_.push_back({kIf, 3, [](const RpcCall& c, Bytes& out) {
                             out.assign(c.stub.begin(), c.stub.end());
                             return Status::Ok();
                           }});
  }
  // Feeds one PDU; returns whether the connection stays open.
  bool feed(const Bytes& pdu) {
    // Each PDU starts with an empty `out`, so only() and fault() speak of the latest reply alone.
    out.clear();
    auto h = ParseHeader(pdu);
    EXPECT_TRUE(h.has_value());
    if (!h) return false;
    return assoc.onPdu(*h, pdu, out);
  }
  // Expects exactly one reply PDU. With none it returns a default header, so the test reports a
  // failure instead of reading out[0] of an empty vector.
  PduHeader only() {
    EXPECT_EQ(out.size(), 1u);
    return out.empty() ? PduHeader{} : *ParseHeader(out[0]);
  }
  FaultBody fault() {
    EXPECT_EQ(only().type, PduType::kFault);
    return DecodeFault(out.at(0)).value_or(FaultBody{});
  }
  // Offers the same size for sending and receiving; association group 0 asks for a new group.
  Bytes bind(std::vector<ContextElement> ctxs, std::uint16_t frag = kTcpFragment) {
    return EncodeBind(PduType::kBind, 1, BindBody{frag, frag, 0, std::move(ctxs)});
  }
  bool bound() { return feed(bind({{0, kIf, {kNdrSyntax}}})); }

  // The order of these members matters: `assoc` is built from the two above it, so they have to be
  // constructed first and destroyed last.
  std::vector<RpcInterface> interfaces_;
  RpcServerOptions options_{};
  ServerAssociation assoc{interfaces_, options_, 0x77, "7135", "peer"};
  std::vector<Bytes> out;
};

// Each context gets its own result, in the order offered, and one that fails does not spoil the
// bind. Context 1 names a known interface with a foreign transfer syntax, context 2 an unknown
// interface. The offered size 3199 holds 399 whole units of 8, which gives 3192.
TEST_F(Association, BindNegotiatesEachContextAndTheFragmentSize) {
  ASSERT_TRUE(feed(
      bind({{0, kIf, {kNdrSyntax}},
            {1, kIf, {SyntaxId{Uuid::Of("71710533-beba-4937-8319-b5dbef9ccc36"), 1, 0}}},
            {2, SyntaxId{Uuid::Of("11111111-2222-3333-4444-555555555555"), 1, 0}, {kNdrSyntax}},
            {3, kIf, {kFeatures}}},
           3199)));
  ASSERT_EQ(only().type, PduType::kBindAck);
  auto ack = DecodeBindAck(out[0]);
  ASSERT_TRUE(ack.has_value());
  EXPECT_EQ(ack->maxXmit, 3192);  // rounded down to a multiple of 8
  EXPECT_EQ(ack->maxRecv, 3192);
  EXPECT_EQ(ack->assocGroup, 0x77u);
  EXPECT_EQ(ack->secondaryAddress, "7135");
  ASSERT_EQ(ack->results.size(), 4u);
  EXPECT_EQ(ack->results[0].result, kAccepted);
  EXPECT_EQ(ack->results[0].transfer, kNdrSyntax);
  EXPECT_EQ(ack->results[1].result, kProviderRejection);
  EXPECT_EQ(ack->results[1].reason, kTransferSyntaxesNotSupported);
  EXPECT_EQ(ack->results[2].reason, kAbstractSyntaxNotSupported);
  EXPECT_EQ(ack->results[3].result, kNegotiateAck);
}

TEST_F(Association, BadBindsAreRefusedAndClose) {
  struct Case {
    const char* what;
    Bytes pdu;
    std::uint16_t reason;
  };
  Bytes minor1 = bind({{0, kIf, {kNdrSyntax}}});
  // Byte 1 of the header is the minor version.
  minor1[1] = 1;
  Bytes withAuth = bind({{0, kIf, {kNdrSyntax}}});
  // Offset 10 is the header's authentication length; any value but 0 announces a trailer.
  StoreU16(withAuth.data() + 10, 8);
  Bytes lyingCount = bind({{0, kIf, {kNdrSyntax}}});
  // The context count follows the 16-byte header, two 2-byte fragment sizes and the 4-byte group:
  // 16 + 2 + 2 + 4 = 24.
  lyingCount[24] = 5;  // five contexts claimed, one present
  const Case cases[] = {
      {"no contexts", bind({}), kNakNotSpecified},
      {"minor version 1", minor1, kNakProtocolVersionNotSupported},
      {"authentication", withAuth, kNakAuthTypeNotRecognised},
      {"context count beyond the PDU", lyingCount, kNakNotSpecified},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new association for each case, because a second bind is refused whatever it contains.
    ServerAssociation fresh(interfaces_, options_, 1, "", "");
    out.clear();
    EXPECT_FALSE(fresh.onPdu(*ParseHeader(c.pdu), c.pdu, out));
    ASSERT_EQ(only().type, PduType::kBindNak);
    EXPECT_EQ(DecodeBindNak(out[0]), c.reason);
  }
}

// One bind per connection: contexts are added later through alter_context, not by binding again.
TEST_F(Association, SecondBindIsRefusedAndCloses) {
  ASSERT_TRUE(bound());
  EXPECT_FALSE(bound());
  EXPECT_EQ(only().type, PduType::kBindNak);
}

TEST_F(Association, CallsFaultsAndFragments) {
  ASSERT_TRUE(bound());
  // A whole call echoes.
  ASSERT_TRUE(feed(FragmentRequest(2, 0, 1, Bytes{1, 2, 3}, kTcpFragment)[0]));
  ASSERT_EQ(only().type, PduType::kResponse);
  EXPECT_EQ(only().callId, 2u);
  // Unknown opnum: op_rng_error, not executed, context echoed, stays open.
  ASSERT_TRUE(feed(FragmentRequest(3, 0, 3, {}, kTcpFragment)[0]));
  EXPECT_EQ(fault().status, kNcaOpRangeError);
  EXPECT_TRUE(only().flags & kDidNotExecute);
  // Unknown context: unk_if with context 0.
  ASSERT_TRUE(feed(FragmentRequest(4, 9, 0, {}, kTcpFragment)[0]));
  EXPECT_EQ(fault().status, kNcaUnknownInterface);
  EXPECT_EQ(fault().contextId, 0);
  // Fragments of a call with another call's first fragment in between: protocol error.
  auto frags = FragmentRequest(5, 0, 0, Bytes(5000, 7), kMinFragment);
  // More than two fragments means that frags[1] is neither first nor last, and that the call is
  // still incomplete after frags[0].
  ASSERT_GT(frags.size(), 2u);
  ASSERT_TRUE(feed(frags[0]));
  // An incomplete call gets no answer of its own.
  EXPECT_TRUE(out.empty());
  EXPECT_FALSE(feed(FragmentRequest(6, 0, 0, {}, kTcpFragment)[0]));
  EXPECT_EQ(fault().status, kNcaProtocolError);
}

TEST_F(Association, ProtocolViolationsFaultAndClose) {
  struct Case {
    const char* what;
    bool bindFirst;
    Bytes pdu;
  };
  auto frags = FragmentRequest(5, 0, 0, Bytes(5000, 7), kMinFragment);
  Bytes otherCall = frags[1];
  // Offset 12 of the header is the call id; the fragment's flags and stub remain those of a
  // continuation.
  StoreU32(otherCall.data() + 12, 99);
  Bytes authRequest = FragmentRequest(2, 0, 0, Bytes(16, 0), kTcpFragment)[0];
  StoreU16(authRequest.data() + 10, 8);
  const Case cases[] = {
      {"request before bind", false, FragmentRequest(2, 0, 0, {}, kTcpFragment)[0]},
      {"continuation without a first fragment", true, frags[1]},
      {"response from a client", true, FragmentResponse(2, 0, {}, kTcpFragment)[0]},
      {"alter_context before bind", false, EncodeBind(PduType::kAlterContext, 1, BindBody{})},
      {"request with authentication", true, authRequest},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ServerAssociation fresh(interfaces_, options_, 1, "", "");
    // These PDUs are wrong even on a bound connection. Without the bind they might be refused for
    // its absence, and the case would prove nothing.
    if (c.bindFirst) {
      Bytes b = bind({{0, kIf, {kNdrSyntax}}});
      ASSERT_TRUE(fresh.onPdu(*ParseHeader(b), b, out));
    }
    // Drops the bind_ack, since fault() expects a single PDU.
    out.clear();
    EXPECT_FALSE(fresh.onPdu(*ParseHeader(c.pdu), c.pdu, out));
    EXPECT_EQ(fault().status, kNcaProtocolError);
  }
  // Fragments of another call id interleaved with a fragmented call.
  ASSERT_TRUE(bound());
  ASSERT_TRUE(feed(frags[0]));
  EXPECT_FALSE(feed(otherCall));
  EXPECT_EQ(fault().status, kNcaProtocolError);
}

TEST_F(Association, AlterContextAddsAContext) {
  ASSERT_TRUE(bound());
  // Context 5 becomes usable beside context 0. The fragment sizes sent as 0 do not disturb what
  // the bind settled: the call that follows is answered as usual.
  ASSERT_TRUE(
      feed(EncodeBind(PduType::kAlterContext, 7, BindBody{0, 0, 0, {{5, kIf, {kNdrSyntax}}}})));
  EXPECT_EQ(only().type, PduType::kAlterContextResp);
  ASSERT_TRUE(feed(FragmentRequest(8, 5, 0, Bytes{9}, kTcpFragment)[0]));
  EXPECT_EQ(only().type, PduType::kResponse);
}

TEST_F(Association, RequestsBeyondTheCapAreProtocolErrors) {
  // Set before `small` is built from these options. A fragment of 5840 bytes has a 24-byte header
  // and so carries at most 5816 stub bytes; two of them, 11632, already exceed the cap of 10000.
  options_.maxCallStub = 10000;
  ServerAssociation small(interfaces_, options_, 1, "", "");
  Bytes b = bind({{0, kIf, {kNdrSyntax}}});
  ASSERT_TRUE(small.onPdu(*ParseHeader(b), b, out));
  bool open = true;
  for (const Bytes& f : FragmentRequest(2, 0, 0, Bytes(20000, 1), kTcpFragment)) {
    out.clear();
    open = small.onPdu(*ParseHeader(f), f, out);
    // Stop at the refusal: another round would clear the fault from `out`, and a closed
    // association is not to be fed further. Which fragment triggers it is left open.
    if (!open) break;
  }
  EXPECT_FALSE(open);
  EXPECT_EQ(fault().status, kNcaProtocolError);
}

// A fragmented request of an operation that takes its record piece by piece is decoded from
// the fragments themselves; a stub one byte long or short is bad stub data. Other
// operations are joined for their handler as before.
TEST_F(Association, FragmentedRecordsAreTakenPieceByPiece) {
  // 4 + 4996 = 5000 bytes with no padding between the members, so the wire form and the packed
  // record have the same length.
  static constexpr NdrMember kRecord[] = {{NdrType::kInt32, 1}, {NdrType::kByte, 4996}};
  class Taker final : public RpcIncomingCall {
   public:
    // record_ is declared before reader_ because the reader writes into it; swapped, the reader
    // would be given a vector not yet constructed. The count goes through a pointer since the
    // association owns the Taker and the test never sees it.
    explicit Taker(int* pieces) : pieces_(pieces), record_(5000), reader_(kRecord, record_) {}
    bool add(ByteSpan piece) override {
      ++*pieces_;
      return reader_.add(piece);
    }
    Status finish(const RpcCall&, Bytes& out) override {
      // complete() is false both for missing bytes and after a byte too many, so this one check
      // covers the two bad stubs below.
      if (!reader_.complete()) return Status::Rpc(kFaultBadStubData, "short");
      out = record_;
      return Status::Ok();
    }

   private:
    int* pieces_;
    Bytes record_;
    NdrStreamReader reader_;
  };
  int pieces = 0;
  std::vector<RpcInterface> ifs = {
      {kIf, 3,
       [](const RpcCall& c, Bytes& out) {
         out.assign(c.stub.begin(), c.stub.end());
         return Status::Ok();
       },
       [&pieces](std::uint16_t opnum) -> std::unique_ptr<RpcIncomingCall> {
         // A null result selects the ordinary way, in which the fragments are joined and passed to
         // the handler above.
         if (opnum != 1) return nullptr;
         return std::make_unique<Taker>(&pieces);
       }}};
  ServerAssociation a(ifs, options_, 1, "", "");
  Bytes b = bind({{0, kIf, {kNdrSyntax}}});
  ASSERT_TRUE(a.onPdu(*ParseHeader(b), b, out));
  Bytes record(5000);
  for (std::size_t i = 0; i < record.size(); ++i) record[i] = static_cast<std::uint8_t>(i * 13);
  // Sends one call in the smallest fragments and returns the reply to the last one. Every fragment
  // must leave the connection open, even when the stub turns out bad. The 5000-byte echo plus its
  // header fits one PDU of 5840 bytes, hence a single reply.
  auto call = [&](std::uint32_t id, std::uint16_t opnum, const Bytes& stub) {
    Bytes reply;
    for (const Bytes& f : FragmentRequest(id, 0, opnum, stub, kMinFragment)) {
      out.clear();
      EXPECT_TRUE(a.onPdu(*ParseHeader(f), f, out));
    }
    EXPECT_EQ(out.size(), 1u);
    return out.empty() ? Bytes() : out[0];
  };
  Bytes answer = call(2, 1, record);
  ASSERT_EQ(ParseHeader(answer)->type, PduType::kResponse);
  EXPECT_GT(pieces, 1);
  auto first = DecodeResponse(answer);
  ASSERT_TRUE(first.has_value());
  ASSERT_FALSE(first->stub.empty());
  EXPECT_TRUE(std::equal(first->stub.begin(), first->stub.end(), record.begin()));
  Bytes longer = record, shorter = record;
  longer.push_back(0);
  shorter.pop_back();
  for (const Bytes& bad : {longer, shorter}) {
    Bytes f = call(3, 1, bad);
    ASSERT_EQ(ParseHeader(f)->type, PduType::kFault);
    EXPECT_EQ(DecodeFault(f)->status, kFaultBadStubData);
  }
  pieces = 0;
  answer = call(4, 0, record);  // joined for the handler
  ASSERT_EQ(ParseHeader(answer)->type, PduType::kResponse);
  EXPECT_EQ(pieces, 0);
}

// Over a real socket: bytes the header check refuses, an oversized fragment and a stalled
// peer all end with a closed connection (the oversized one after a fault).
TEST(ServerSocket, MalformedAndStalledPeersAreClosed) {
  RpcServerOptions opts = PlainOnLoopback();
  // Far shorter than the 3 seconds the client waits in readOutcome, so a kClosed there comes from
  // the server giving up and not from the client's own limit.
  opts.pduTimeout = std::chrono::milliseconds(200);
  RpcServer server(opts);
  server.addInterface({kIf, 1, [](const RpcCall&, Bytes&) { return Status::Ok(); }});
  auto port = server.listen("127.0.0.1", 0);
  ASSERT_TRUE(port.ok());
  auto connect = [&] {
    auto s = TcpSocket::Connect("127.0.0.1", *port, std::chrono::milliseconds(2000));
    EXPECT_TRUE(s.ok());
    return std::move(s.value());
  };
  auto readOutcome = [](TcpSocket& s) {
    return ReadPdu(s, 65535, std::chrono::milliseconds(3000), std::chrono::milliseconds(3000));
  };
  Bytes good = EncodeBind(PduType::kBind, 1,
                          BindBody{kTcpFragment, kTcpFragment, 0, {{0, kIf, {kNdrSyntax}}}});
  {
    Bytes v4 = good;
    // Byte 0 is the major protocol version, which has to be 5.
    v4[0] = 4;
    TcpSocket s = connect();
    ASSERT_TRUE(s.writeAll(v4).ok());
    EXPECT_EQ(readOutcome(s).outcome, PduRead::kClosed);
  }
  {
    Bytes drep = good;
    drep[4] = 0;  // big-endian data representation
    TcpSocket s = connect();
    ASSERT_TRUE(s.writeAll(drep).ok());
    EXPECT_EQ(readOutcome(s).outcome, PduRead::kClosed);
  }
  {
    TcpSocket s = connect();
    ASSERT_TRUE(s.writeAll(good).ok());
    EXPECT_EQ(readOutcome(s).header.type, PduType::kBindAck);
    // 6000 stub bytes and the header come to 6024, over the agreed size. The limit of 8000 given
    // here keeps them in one PDU instead of splitting them properly.
    Bytes big = FragmentRequest(2, 0, 0, Bytes(6000, 0), 8000)[0];  // beyond the negotiated 5840
    ASSERT_TRUE(s.writeAll(big).ok());
    PduRead r = readOutcome(s);
    ASSERT_EQ(r.outcome, PduRead::kOk);
    EXPECT_EQ(DecodeFault(r.pdu)->status, kNcaProtocolError);
    EXPECT_EQ(readOutcome(s).outcome, PduRead::kClosed);
  }
  {
    TcpSocket s = connect();
    // Ten bytes are less than the 16-byte header, so the server cannot even learn the PDU's
    // length; only the timeout ends the wait.
    ASSERT_TRUE(s.writeAll(ByteSpan(good.data(), 10)).ok());  // and then nothing
    EXPECT_EQ(readOutcome(s).outcome, PduRead::kClosed);
  }
  {
    // A bound peer that trickles a request a byte every 50 ms: each byte is in time, but the
    // PDU is not whole within 200 ms of its first byte.
    TcpSocket s = connect();
    ASSERT_TRUE(s.writeAll(good).ok());
    ASSERT_EQ(readOutcome(s).header.type, PduType::kBindAck);
    const Bytes request = FragmentRequest(2, 0, 0, Bytes(100, 0), kTcpFragment)[0];
    const auto start = std::chrono::steady_clock::now();
    std::size_t sent = 0;
    // At 124 bytes, one every 50 ms, the whole request would take about 6 seconds. Writing can go
    // on briefly after the server has closed, so the loop ends at the first failed write, or after
    // 3 seconds if the server never closes.
    while (sent < request.size() && s.writeAll(ByteSpan(request.data() + sent, 1)).ok()) {
      ++sent;
      if (std::chrono::steady_clock::now() - start > std::chrono::seconds(3)) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_LT(sent, request.size());
    // Well above 200 ms to allow for slow machines, yet below the loop's 3-second limit, so
    // running into that limit fails the test.
    EXPECT_LT(took, std::chrono::milliseconds(1500));
  }
}

}  // namespace
}  // namespace orvo::rpc
