// String bindings: parse, compose with escaping, and the TCP endpoint they lead to.
#include "platform/rpc/string_binding.h"

#include <gtest/gtest.h>

#include "platform/rpc/rpc_status.h"
#include "platform/rpc/tcp_endpoint.h"

namespace orvo::rpc {
namespace {

TEST(StringBinding, ComposeEscapesAndParseReadsItBack) {
  StringBinding b{"", "ncacn_np", "till-srv:4000", "\\pipe\\rpc2", {}};
  auto text = b.Compose();
  ASSERT_TRUE(text.ok());
  EXPECT_EQ(*text, "ncacn_np:till-srv\\:4000[\\\\pipe\\\\rpc2]");
  auto back = StringBinding::Parse(*text);
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(back->protseq, "ncacn_np");
  EXPECT_EQ(back->networkAddress, "till-srv:4000");
  EXPECT_EQ(back->endpoint, "\\pipe\\rpc2");
}

TEST(StringBinding, ParsesTheWrittenForms) {
  struct Case {
    const char* text;
    const char* uuid;
    const char* protseq;
    const char* addr;
    const char* endpoint;
    std::size_t options;
  };
  const Case cases[] = {
      {"ncacn_np:server[\\pipe\\rpc2]", "", "ncacn_np", "server", "\\pipe\\rpc2", 0},
      {"ncacn_ip_tcp:10.0.0.5[5000]", "", "ncacn_ip_tcp", "10.0.0.5", "5000", 0},
      {"ncacn_ip_tcp:host[endpoint=5000,timeout=3]", "", "ncacn_ip_tcp", "host", "5000", 1},
      {"ncacn_np:", "", "ncacn_np", "", "", 0},
      {"12345678-1234-1234-1234-123456789abc@ncacn_np:s[]", "12345678-1234-1234-1234-123456789abc",
       "ncacn_np", "s", "", 0},
      {"ncacn_np:a\\@b\\]c[x\\,y]", "", "ncacn_np", "a@b]c", "x,y", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto b = StringBinding::Parse(c.text);
    ASSERT_TRUE(b.ok()) << b.status().ToString();
    EXPECT_EQ(b->objectUuid, c.uuid);
    EXPECT_EQ(b->protseq, c.protseq);
    EXPECT_EQ(b->networkAddress, c.addr);
    EXPECT_EQ(b->endpoint, c.endpoint);
    EXPECT_EQ(b->options.size(), c.options);
  }
}

TEST(StringBinding, RejectsMalformedText) {
  for (const char* text : {"", "ncacn_np", ":server", "ncacn_np:s[\\pipe\\x", "ncacn_np:s[a]b",
                           "ncacn_np:s[a,novalue]", "ncacn_np:s\x01"}) {
    SCOPED_TRACE(text);
    auto b = StringBinding::Parse(text);
    ASSERT_FALSE(b.ok());
    EXPECT_EQ(b.status().rpcStatus(), kInvalidStringBinding);
  }
  StringBinding bad{"", "ncacn_np", "a\nb", "", {}};
  EXPECT_EQ(bad.Compose().status().rpcStatus(), kInvalidStringBinding);
}

TEST(TcpEndpoint, PipesMapToTheirPortAndHostPortOverrides) {
  struct Case {
    const char* text;
    const char* host;
    std::uint16_t port;
    std::uint32_t error;
  };
  const Case cases[] = {
      {"ncacn_np:server[\\pipe\\rpc2]", "server", kRpc2PipePort, 0},
      {"ncacn_np:\\\\\\\\server[\\pipe\\rpc2]", "server", kRpc2PipePort, 0},
      {"ncacn_np:[\\pipe\\RPC2]", "localhost", kRpc2PipePort, 0},
      {"ncacn_np:127.0.0.1\\:4567[\\pipe\\rpc2]", "127.0.0.1", 4567, 0},
      {"ncacn_np:\\[::1\\]\\:4567[\\pipe\\rpc2]", "::1", 4567, 0},
      {"ncacn_np:fe80\\:\\:1[\\pipe\\rpc2]", "fe80::1", kRpc2PipePort, 0},
      {"ncacn_ip_tcp:10.1.1.1[135]", "10.1.1.1", 135, 0},
      {"ncacn_np:server[\\pipe\\other]", "", 0, kEndpointNotRegistered},
      {"ncacn_np:server\\:0[\\pipe\\rpc2]", "", 0, kInvalidEndpointFormat},
      {"ncacn_np:server\\:70000[\\pipe\\rpc2]", "", 0, kInvalidEndpointFormat},
      {"ncacn_np:server[rpc2]", "", 0, kInvalidEndpointFormat},
      {"ncacn_ip_tcp:server[x]", "", 0, kInvalidEndpointFormat},
      {"ncalrpc:[x]", "", 0, kProtseqNotSupported},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto b = StringBinding::Parse(c.text);
    ASSERT_TRUE(b.ok());
    auto ep = ResolveTcpEndpoint(*b);
    if (c.error) {
      ASSERT_FALSE(ep.ok());
      EXPECT_EQ(ep.status().rpcStatus(), c.error);
    } else {
      ASSERT_TRUE(ep.ok()) << ep.status().ToString();
      EXPECT_EQ(ep->host, c.host);
      EXPECT_EQ(ep->port, c.port);
    }
  }
}

}  // namespace
}  // namespace orvo::rpc
