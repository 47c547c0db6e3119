// The till's client stub of the eleven operations over the RPC runtime: ServerApi for the
// real network. bind() composes `ncacn_np:<server name>[\pipe\rpc2]` and makes a new binding
// handle, which replaces the old one; the connection is made by the first call.
// A server name listing several servers ("a, b") gives a handle per name. Calls go to the
// present one; a call that cannot connect or bind there tries the next names in turn (each at
// most once), and the call after one whose connection broke starts at the next name. A call
// that has gone out is never sent to another server.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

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

  // Asked before every call: new options when the link must be made anew with them (the
  // till's credentials changed on disk), else none. The present server names are bound again.
  using OptionsRefresh = std::function<std::optional<rpc::RpcClientOptions>()>;
  void setOptionsRefresh(OptionsRefresh refresh) { refresh_ = std::move(refresh); }

  // The string binding of the present server ("" before the first bind).
  const std::string& stringBinding() const;

 private:
  // One call: marshal `request`, call, unmarshal into `reply` and `result`. The reply goes
  // into the caller's record only when the whole stub decoded.
  Status invoke(Op op, ByteSpan request, std::span<std::uint8_t> reply, std::int32_t* result);
  // Sends the marshalled call to the present server, or on to the next ones while it cannot
  // connect there.
  Status call(Op op, std::span<const ByteSpan> pieces, Bytes& stubOut);

  rpc::RpcClientOptions options_;
  OptionsRefresh refresh_;
  std::string serverName_;                                // as last bound
  std::vector<std::unique_ptr<rpc::RpcClient>> clients_;  // one per listed server
  std::vector<std::string> bindings_;
  std::atomic<std::size_t> current_{0};
};

}  // namespace orvo
