// Where a string binding's server listens. Named pipes do not exist here, so `ncacn_np` is
// carried over TCP: each known pipe has a fixed TCP port, and a network address written
// `host:port` (or `[v6addr]:port`) selects another port. `ncacn_ip_tcp` takes its port from
// the endpoint, as usual.
#pragma once

#include <cstdint>
#include <string>

#include "platform/base/status.h"
#include "platform/rpc/string_binding.h"

namespace orvo::rpc {

// The TCP port that serves the pipe `\pipe\rpc2`.
inline constexpr std::uint16_t kRpc2PipePort = 7135;

struct TcpEndpoint {
  std::string host;  // name or address; "localhost" for an empty network address
  std::uint16_t port = 0;
  bool operator==(const TcpEndpoint&) const = default;
};

// Fails with RPC_S_PROTSEQ_NOT_SUPPORTED, RPC_S_INVALID_ENDPOINT_FORMAT or
// EPT_S_NOT_REGISTERED (a pipe with no port of its own).
Result<TcpEndpoint> ResolveTcpEndpoint(const StringBinding& binding);

}  // namespace orvo::rpc
