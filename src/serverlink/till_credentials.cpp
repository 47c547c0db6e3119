// Loading the till's credentials.
#include "serverlink/till_credentials.h"

#include "platform/tls/tls_channel.h"

namespace orvo {

// Adds the till's TLS credentials to the RPC client options when its folder holds them. With none
// of the three files the given options come back unchanged.
rpc::RpcClientOptions TillLinkOptions(const std::filesystem::path& folder,
                                      rpc::RpcClientOptions base) {
  const tls::CredentialFiles files{(folder / "till.pem").string(),
                                   (folder / "till-key.pem").string(),
                                   (folder / "shop-ca.pem").string()};
  std::error_code ec;
  const bool any = std::filesystem::exists(files.certificate, ec) ||
                   std::filesystem::exists(files.key, ec) ||
                   std::filesystem::exists(files.authority, ec);
  // One file is enough to go on: a folder with till.pem alone still takes the TLS path, and a
  // failed load is recorded in tlsUnusable instead of being ignored.
  if (!any) return base;
  auto context = tls::TlsContext::Load(tls::TlsContext::Role::kClient, files);
  if (context.ok())
    base.tls = *context;
  else
    base.tlsUnusable = "the till's credentials cannot be used: " + context.status().message();
  return base;
}

}  // namespace orvo
