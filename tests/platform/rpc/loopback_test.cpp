// Client and server over loopback: calls in fragments both ways, faults, bind outcomes,
// server down and reconnects.
#include <gtest/gtest.h>

#include "platform/rpc/rpc_client.h"
#include "platform/rpc/rpc_server.h"
#include "platform/rpc/rpc_status.h"

namespace orvo::rpc {
namespace {

const SyntaxId kEcho{Uuid::Of("0b6edbfa-4a24-4fc6-8a23-942b1eca65d1"), 1, 0};
const SyntaxId kOther{Uuid::Of("11111111-2222-3333-4444-555555555555"), 1, 0};

// opnum 0 echoes its stub reversed; opnum 1 says the stub is bad.
RpcInterface EchoInterface() {
  // The 2 is the operation count, so opnums 0 and 1 exist. Reversing puts the request's last byte
  // first in the reply, which a handler can only do once the whole stub has been joined.
  return {kEcho, 2, [](const RpcCall& call, Bytes& out) {
            if (call.opnum == 1) return Status::Rpc(kFaultBadStubData, "bad");
            out.assign(call.stub.rbegin(), call.stub.rend());
            return Status::Ok();
          }};
}

struct Loopback {
  explicit Loopback(std::uint16_t serverFrag = kTcpFragment)
      : server(PlainOnLoopback(RpcServerOptions{serverFrag})) {
    server.addInterface(EchoInterface());
    // Port 0 lets the system pick a free port; client() needs the number returned here.
    auto p = server.listen("127.0.0.1", 0);
    EXPECT_TRUE(p.ok());
    port = p.ok() ? *p : 0;
  }
  RpcClient client(const SyntaxId& id = kEcho, std::uint16_t frag = kTcpFragment) {
    return RpcClient(TcpEndpoint{"127.0.0.1", port}, id, RpcClientOptions{frag});
  }
  RpcServer server;
  std::uint16_t port = 0;
};

Bytes Pattern(std::size_t n) {
  Bytes b(n);
  // The i / 251 term breaks the 256-byte period that i * 31 alone would have: b[0] is 0 and b[256]
  // is 1. Fragments lost or swapped at such a distance therefore show.
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(i * 31 + i / 251);
  return b;
}

TEST(Loopback, LargeCallsCrossManyFragmentsBothWays) {
  for (std::uint16_t frag : {kMinFragment, kTcpFragment}) {
    SCOPED_TRACE(frag);
    Loopback lb(frag);
    RpcClient c = lb.client(kEcho, frag);
    for (std::size_t n : {std::size_t{0}, std::size_t{8}, std::size_t{31934}, std::size_t{43030}}) {
      const Bytes in = Pattern(n);
      Bytes out;
      ASSERT_TRUE(c.call(0, in, out).ok());
      EXPECT_EQ(out, Bytes(in.rbegin(), in.rend()));
    }
    EXPECT_EQ(c.sendFragment(), frag);
  }
}

TEST(Loopback, FaultsMapToClientStatusesAndKeepTheConnection) {
  Loopback lb;
  RpcClient c = lb.client();
  Bytes out;
  EXPECT_EQ(c.call(7, Pattern(4), out).rpcStatus(), kProcnumOutOfRange);
  EXPECT_EQ(c.call(1, Pattern(4), out).rpcStatus(), kBadStubData);
  ASSERT_TRUE(c.call(0, Pattern(4), out).ok());
  // Three calls, two of them faulted, still share one connection, so a fault did not make the
  // client reconnect.
  EXPECT_EQ(lb.server.connectionCount(), 1u);
}

TEST(Loopback, UnknownInterfaceIsRejectedAtBind) {
  Loopback lb;
  RpcClient c = lb.client(kOther);
  Bytes out;
  EXPECT_EQ(c.call(0, {}, out).rpcStatus(), kUnknownInterface);
}

TEST(Loopback, ServerDownIsUnavailableAndAComebackReconnects) {
  std::uint16_t port = 0;
  {
    // This server exists just to obtain a port that worked; leaving the block closes it, and the
    // next call finds nobody listening there.
    Loopback lb;
    port = lb.port;
    RpcClient c = lb.client();
    Bytes out;
    ASSERT_TRUE(c.call(0, Pattern(3), out).ok());
  }
  RpcClient c(TcpEndpoint{"127.0.0.1", port}, kEcho);
  Bytes out;
  EXPECT_EQ(c.call(0, Pattern(3), out).rpcStatus(), kServerUnavailable);

  RpcServer server(PlainOnLoopback());
  server.addInterface(EchoInterface());
  ASSERT_TRUE(server.listen("127.0.0.1", port).ok());
  // The same client object recovers: its earlier failure is not remembered, and the call itself
  // connects anew.
  ASSERT_TRUE(c.call(0, Pattern(3), out).ok());
  server.stop();
  EXPECT_FALSE(c.call(0, Pattern(3), out).ok());  // the kept connection is gone, nobody listens

  RpcServer again(PlainOnLoopback());
  again.addInterface(EchoInterface());
  ASSERT_TRUE(again.listen("127.0.0.1", port).ok());
  // The client still has a dead connection behind it, yet this call succeeds at the first try.
  EXPECT_TRUE(c.call(0, Pattern(3), out).ok());
}

}  // namespace
}  // namespace orvo::rpc
