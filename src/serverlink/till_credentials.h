// The till's TLS credentials in its folder (till.pem, till-key.pem, shop-ca.pem, written by
// the server's enrol-till). With none of them the till speaks plain RPC; with any of them it
// speaks TLS only, and damaged or missing pieces make every call fail as the server being
// unreachable — never a quiet fallback to plain.
#pragma once

#include <filesystem>

#include "platform/rpc/rpc_client.h"

namespace orvo {

rpc::RpcClientOptions TillLinkOptions(const std::filesystem::path& folder,
                                      rpc::RpcClientOptions base = {});

}  // namespace orvo
