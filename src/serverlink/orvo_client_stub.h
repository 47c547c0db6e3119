// The till's client stub of the eleven operations over the RPC runtime: ServerApi for the
// real network. bind() composes `ncacn_np:<server name>[\pipe\rpc2]` and makes a new binding
// handle, which replaces the old one; the connection is made by the first call.
#pragma once

#include <memory>
#include <string>

#include "platform/rpc/rpc_client.h"
#include "serverlink/operations.h"
#include "serverlink/server_api.h"

namespace orvo {

inline constexpr char kUnableToFormBind[] = "Unable to form bind.";
inline constexpr char kUnableToBind[] = "Unable to bind.";

// The link options the environment sets: calls wait at most 30 s for their reply, or the
// whole number of seconds (1 to 3600) that ORVO_REPLY_TIMEOUT gives; any other value of it is
// ignored. (TillLinkOptions adds the till's credentials.)
rpc::RpcClientOptions LinkOptionsFromEnvironment();

class OrvoClientStub final : public ServerApi {
 public:
  explicit OrvoClientStub(rpc::RpcClientOptions options = {}) : options_(options) {}

  Status bind(std::string_view serverName) override;
  ORVO_OPERATION_OVERRIDES

  // The string binding of the present handle ("" before the first bind).
  const std::string& stringBinding() const { return binding_; }

 private:
  // One call: marshal `request`, call, unmarshal into `reply` and `result`. The reply goes
  // into the caller's record only when the whole stub decoded.
  Status invoke(Op op, ByteSpan request, std::span<std::uint8_t> reply, std::int32_t* result);

  rpc::RpcClientOptions options_;
  std::unique_ptr<rpc::RpcClient> client_;
  std::string binding_;
};

}  // namespace orvo
