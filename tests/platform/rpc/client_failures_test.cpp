// What the client makes of bad or missing answers: each is an RPC status, never a crash or
// a hang, and the next call connects again.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

#include "platform/rpc/fragments.h"
#include "platform/rpc/pdu_stream.h"
#include "platform/rpc/rpc_client.h"
#include "platform/rpc/rpc_status.h"

namespace orvo::rpc {
namespace {

// Runs a real client against a hand-written TCP peer and checks which RPC status comes out of
// every bad answer. The peer works on its own thread: it accepts a connection, answers the bind,
// then passes requests to the test's script, which returns raw bytes and may ask for the
// connection to be closed. Scripts therefore run on the peer's thread while the test thread sits
// in the client's call. A peer is declared before its client, so the client is destroyed first.
const SyntaxId kIf{Uuid::Of("0b6edbfa-4a24-4fc6-8a23-942b1eca65d1"), 1, 0};

// A scripted peer: accepts connections one after the other, answers the bind with a good
// bind_ack (unless the script says otherwise) and each request with what the script returns.
class RawPeer {
 public:
  // Returns the bytes to send for a request PDU; `close` ends the connection after them.
  using Script = std::function<Bytes(const PduHeader& request, bool& close)>;
  using BindScript = std::function<Bytes(const PduHeader& bind, bool& close)>;

  // Port 0 lets the system pick a free port, which port() then reports. The thread starts last
  // because run() uses the listener and the scripts at once.
  explicit RawPeer(Script script, BindScript bind = nullptr)
      : script_(std::move(script)), bind_(std::move(bind)) {
    auto l = TcpListener::Listen("127.0.0.1", 0);
    EXPECT_TRUE(l.ok());
    listener_ = std::move(l.value());
    thread_ = std::thread([this] { run(); });
  }
  // wake() gets the thread out of a blocking accept; without it the join would never return once
  // the peer is idle.
  ~RawPeer() {
    listener_.wake();
    thread_.join();
  }
  std::uint16_t port() const { return listener_.port(); }
  // Atomic because the peer's thread counts while the test thread reads.
  std::atomic<int> connections{0};

 private:
  // Connections are served one at a time: a second client waits until serve() returns for the
  // first. An accept that fails or yields no valid socket ends the thread.
  void run() {
    for (;;) {
      auto s = listener_.accept();
      if (!s.ok() || !s->valid()) return;
      ++connections;
      serve(*s);
    }
  }
  void serve(TcpSocket& s) {
    for (;;) {
      // 65535 is the largest length the 16-bit frag_length field can state, so the peer itself
      // never turns a PDU down for its size.
      PduRead rd =
          ReadPdu(s, 65535, std::chrono::milliseconds(5000), std::chrono::milliseconds(5000));
      if (rd.outcome != PduRead::kOk) return;
      bool close = false;
      Bytes reply;
      if (rd.header.type == PduType::kBind) {
        reply = bind_ ? bind_(rd.header, close)
                      : EncodeBindAck(
                            PduType::kBindAck, rd.header.callId,
                            BindAckBody{
                                kTcpFragment, kTcpFragment, 1, "1", {{kAccepted, 0, kNdrSyntax}}});
      } else {
        reply = script_(rd.header, close);
      }
      // An empty reply sends nothing. Together with close it is a dropped connection, without
      // close it is a peer that stays silent.
      if (!reply.empty() && !s.writeAll(reply).ok()) return;
      if (close) return;
    }
  }
  Script script_;
  BindScript bind_;
  TcpListener listener_;
  std::thread thread_;
};

Bytes Response(std::uint32_t callId, std::uint8_t flags, ByteSpan stub) {
  return EncodeResponse(flags, callId,
                        ResponseBody{static_cast<std::uint32_t>(stub.size()), 0, 0, stub});
}

Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) PutBytes(out, p);
  return out;
}

RpcClient Client(std::uint16_t port) {
  RpcClientOptions o;
  o.replyTimeout = std::chrono::milliseconds(2000);  // a test that hangs fails instead
  return RpcClient(TcpEndpoint{"127.0.0.1", port}, kIf, o);
}

TEST(ClientFailures, MalformedRepliesAreProtocolErrors) {
  // The reply is built from the request's call id, since a fixed id would make the client refuse
  // it for that reason and hide the defect under test.
  struct Case {
    const char* what;
    std::function<Bytes(std::uint32_t callId)> reply;
    bool close;
    std::uint32_t status;
  };
  const Bytes stub(64, 1);
  const Case cases[] = {
      {"truncated PDU, then close",
       [&](std::uint32_t id) {
         Bytes r = Response(id, kWholePdu, stub);
         // The header still announces 88 bytes, 24 of header and 64 of stub, so the client is left
         // waiting inside a PDU. That is a protocol error, while a close between PDUs, as in two
         // cases below, is kCallFailed.
         r.resize(50);
         return r;
       },
       true, kProtocolError},
      {"fragment beyond max_recv_frag",
       [&](std::uint32_t id) { return Response(id, kWholePdu, Bytes(6000, 0)); }, false,
       kProtocolError},
      {"wrong version",
       [&](std::uint32_t id) {
         // Bytes 0, 1 and 2 of the header are version, minor version and PTYPE. This case and two
         // others each spoil one of them in an otherwise good response.
         Bytes r = Response(id, kWholePdu, stub);
         r[0] = 6;
         return r;
       },
       false, kProtocolError},
      {"minor version 1",
       [&](std::uint32_t id) {
         Bytes r = Response(id, kWholePdu, stub);
         r[1] = 1;
         return r;
       },
       false, kProtocolError},
      {"wrong PTYPE", [&](std::uint32_t id) { return EncodeBindNak(id, 0); }, false,
       kProtocolError},
      {"unknown PTYPE",
       [&](std::uint32_t id) {
         Bytes r = Response(id, kWholePdu, stub);
         r[2] = 99;
         return r;
       },
       false, kProtocolError},
      {"frag_length below the header",
       [&](std::uint32_t id) {
         Bytes r = Response(id, kWholePdu, stub);
         // Offset 8 holds frag_length; 10 is less than the 16 bytes of the common header alone.
         StoreU16(r.data() + 8, 10);
         return r;
       },
       false, kProtocolError},
      {"another call id", [&](std::uint32_t id) { return Response(id + 1, kWholePdu, stub); },
       false, kProtocolError},
      {"continuation without first",
       [&](std::uint32_t id) { return Response(id, kLastFrag, stub); }, false, kProtocolError},
      {"second first fragment (interleaved)",
       [&](std::uint32_t id) {
         // Both fragments carry the right call id, so only the repeated first flag is wrong.
         return Join({Response(id, kFirstFrag, stub), Response(id, kFirstFrag, stub)});
       },
       false, kProtocolError},
      {"close between fragments", [&](std::uint32_t id) { return Response(id, kFirstFrag, stub); },
       true, kCallFailed},
      {"close without a reply", [](std::uint32_t) { return Bytes{}; }, true, kCallFailed},
      {"fault bad stub data",
       [&](std::uint32_t id) {
         return EncodeFault(kWholePdu, id, FaultBody{24, 0, 0, 0x6F7});
       },
       false, kBadStubData},
      {"fault proto error",
       [&](std::uint32_t id) {
         return EncodeFault(kWholePdu, id, FaultBody{24, 0, 0, kNcaProtocolError});
       },
       false, kProtocolError},
      {"fault access denied",
       [&](std::uint32_t id) {
         // This status has no translation and reaches the caller as it is, unlike
         // kNcaProtocolError above, which becomes kProtocolError.
         return EncodeFault(kWholePdu, id, FaultBody{24, 0, 0, 5});
       },
       false, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new peer for each case keeps one case's broken connection from affecting the next.
    RawPeer peer([&](const PduHeader& h, bool& close) {
      close = c.close;
      return c.reply(h.callId);
    });
    RpcClient client = Client(peer.port());
    Bytes out;
    Status s = client.call(0, Bytes(8, 0), out);
    EXPECT_EQ(s.code(), Status::Code::kRpc);
    EXPECT_EQ(s.rpcStatus(), c.status) << s.ToString();
  }
}

// A bind that fails must surface as the status of the call that caused it, because the client
// connects only when a call needs it.
TEST(ClientFailures, BindOutcomes) {
  struct Case {
    const char* what;
    std::function<Bytes(std::uint32_t callId)> reply;
    std::uint32_t status;
  };
  auto ack = [](std::uint16_t frag, ContextResult r) {
    // The inner lambda outlives this call, so it has to copy frag and r; references to them would
    // dangle.
    return [=](std::uint32_t id) {
      return EncodeBindAck(PduType::kBindAck, id, BindAckBody{frag, frag, 1, "", {r}});
    };
  };
  const Case cases[] = {
      {"unknown interface",
       ack(kTcpFragment, {kProviderRejection, kAbstractSyntaxNotSupported, {}}), kUnknownInterface},
      {"no NDR", ack(kTcpFragment, {kProviderRejection, kTransferSyntaxesNotSupported, {}}),
       kServerUnavailable},
      {"user rejection", ack(kTcpFragment, {kUserRejection, 0, {}}), kCallFailedDne},
      {"fragments below 1432", ack(1024, {kAccepted, 0, kNdrSyntax}), kProtocolError},
      {"bind_nak busy", [](std::uint32_t id) { return EncodeBindNak(id, kNakTemporaryCongestion); },
       kServerTooBusy},
      {"bind_nak version",
       [](std::uint32_t id) { return EncodeBindNak(id, kNakProtocolVersionNotSupported); },
       kCallFailedDne},
      {"closed on bind", [](std::uint32_t) { return Bytes{}; }, kServerUnavailable},
      {"response instead", [](std::uint32_t id) { return Response(id, kWholePdu, {}); },
       kProtocolError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The request script is only a filler here: the bind script closes every connection after its
    // reply. A close at this stage gives kServerUnavailable, not the kCallFailed of a close after
    // the request.
    RawPeer peer([](const PduHeader&, bool&) { return Bytes{}; },
                 [&](const PduHeader& h, bool& close) {
                   close = true;
                   return c.reply(h.callId);
                 });
    RpcClient client = Client(peer.port());
    Bytes out;
    EXPECT_EQ(client.call(0, {}, out).rpcStatus(), c.status);
  }
}

TEST(ClientFailures, RefusedAndSilentServers) {
  std::uint16_t port;
  {
    auto l = TcpListener::Listen("127.0.0.1", 0);
    ASSERT_TRUE(l.ok());
    // The system has just handed out this port, so it is very likely still free when the client
    // tries it.
    port = l->port();
  }  // nobody listens there now
  RpcClient refused = Client(port);
  Bytes out;
  EXPECT_EQ(refused.call(0, {}, out).rpcStatus(), kServerUnavailable);

  RpcClientOptions o;
  o.replyTimeout = std::chrono::milliseconds(200);
  // The bind is still acknowledged by default, so the 200 ms run out while waiting for the
  // response and the status is kCallFailed.
  RawPeer silent([](const PduHeader&, bool&) { return Bytes{}; });
  RpcClient client(TcpEndpoint{"127.0.0.1", silent.port()}, kIf, o);
  EXPECT_EQ(client.call(0, {}, out).rpcStatus(), kCallFailed);
}

TEST(ClientFailures, TheReplyTimeoutBoundsTheWholeReply) {
  EXPECT_EQ(RpcClientOptions{}.replyTimeout, std::chrono::seconds(30));
  // The first of two fragments comes late, the second never: the call gives up when the
  // timeout has passed since it was sent, not a timeout after the first fragment.
  RawPeer slow([](const PduHeader& h, bool&) {
    // The fragment arrives at about 400 ms. A limit on the whole reply ends the call near 600 ms;
    // one restarted by the fragment would end it near 1000 ms, past the 900 ms checked below. The
    // lower bound of 590 ms leaves a little room for timer rounding.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    return Response(h.callId, kFirstFrag, Bytes{1, 2, 3, 4});
  });
  RpcClientOptions o;
  o.replyTimeout = std::chrono::milliseconds(600);
  RpcClient client(TcpEndpoint{"127.0.0.1", slow.port()}, kIf, o);
  Bytes out;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(client.call(0, {}, out).rpcStatus(), kCallFailed);
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_GE(waited, std::chrono::milliseconds(590));
  EXPECT_LT(waited, std::chrono::milliseconds(900));
}

TEST(ClientFailures, TheCallAfterABrokenConnectionConnectsAgain) {
  int call = 0;
  RawPeer peer([&](const PduHeader& h, bool& close) {
    // The counter is touched only on the peer's thread, so it needs no lock.
    close = ++call == 1;  // the first call breaks the connection
    return close ? Bytes{} : Response(h.callId, kWholePdu, Bytes{4, 5});
  });
  RpcClient client = Client(peer.port());
  Bytes out;
  EXPECT_EQ(client.call(0, {}, out).rpcStatus(), kCallFailed);
  ASSERT_TRUE(client.call(0, {}, out).ok());
  EXPECT_EQ(out, (Bytes{4, 5}));
  ASSERT_TRUE(client.call(0, {}, out).ok());
  // The second connection carries both the second and the third call, which shows that a healthy
  // connection is kept.
  EXPECT_EQ(peer.connections, 2);
}

}  // namespace
}  // namespace orvo::rpc
