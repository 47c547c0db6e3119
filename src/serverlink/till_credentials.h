// The till's TLS credentials in its folder (till.pem, till-key.pem, shop-ca.pem, written by
// the server's enrol-till). With none of them the till speaks plain RPC; with any of them it
// speaks TLS only, and damaged or missing pieces make every call fail as the server being
// unreachable — never a quiet fallback to plain.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/rpc/rpc_client.h"

namespace orvo {

rpc::RpcClientOptions TillLinkOptions(const std::filesystem::path& folder,
                                      rpc::RpcClientOptions base = {});

// Watches the three files: changed() gives the link options read anew (TillLinkOptions) when
// any of them was written, removed or added since the last look, so that a till enrolled
// again (enrol-till --replace) connects with its new certificate without a restart.
class TillCredentialWatch {
 public:
  TillCredentialWatch(std::filesystem::path folder, rpc::RpcClientOptions base);
  std::optional<rpc::RpcClientOptions> changed();

 private:
  std::string stamp() const;
  std::filesystem::path folder_;
  rpc::RpcClientOptions base_;
  std::string stamp_;
};

}  // namespace orvo
