// Loading the till's credentials.
#include "serverlink/till_credentials.h"

#include <sys/stat.h>

#include "platform/tls/tls_channel.h"

namespace orvo {

namespace {

// The order is fixed: TillLinkOptions takes entries 0, 1 and 2 as certificate, key and authority.
// The watch walks the same array, so a file added here is watched but not loaded until
// TillLinkOptions names it too.
constexpr const char* kCredentialFiles[] = {"till.pem", "till-key.pem", "shop-ca.pem"};

}  // namespace

rpc::RpcClientOptions TillLinkOptions(const std::filesystem::path& folder,
                                      rpc::RpcClientOptions base) {
  const tls::CredentialFiles files{(folder / kCredentialFiles[0]).string(),
                                   (folder / kCredentialFiles[1]).string(),
                                   (folder / kCredentialFiles[2]).string()};
  std::error_code ec;
  const bool any = std::filesystem::exists(files.certificate, ec) ||
                   std::filesystem::exists(files.key, ec) ||
                   std::filesystem::exists(files.authority, ec);
  if (!any) return base;
  auto context = tls::TlsContext::Load(tls::TlsContext::Role::kClient, files);
  if (context.ok())
    base.tls = *context;
  else
    base.tlsUnusable = "the till's credentials cannot be used: " + context.status().message();
  return base;
}

// stamp() reads folder_, so folder_ must stay declared ahead of stamp_ in the class: members are
// initialised in that order. Files already there now count as seen, and changed() reports only
// what differs from them.
TillCredentialWatch::TillCredentialWatch(std::filesystem::path folder, rpc::RpcClientOptions base)
    : folder_(std::move(folder)), base_(std::move(base)), stamp_(stamp()) {}

// Size and modification time of each file ("-" when missing): enrol-till writes new files.
std::string TillCredentialWatch::stamp() const {
  std::string s;
  for (const char* name : kCredentialFiles) {
    struct stat st {};
    if (::stat((folder_ / name).c_str(), &st) != 0) {
      s += "-;";
      continue;
    }
    // The inode tells a file swapped in by a rename from the old one even when size and time
    // agree.
    s += std::to_string(st.st_size) + ":" + std::to_string(st.st_mtim.tv_sec) + "." +
         std::to_string(st.st_mtim.tv_nsec) + ":" + std::to_string(st.st_ino) + ";";
  }
  return s;
}

std::optional<rpc::RpcClientOptions> TillCredentialWatch::changed() {
  std::string now = stamp();
  if (now == stamp_) return std::nullopt;
  // Stored ahead of the load: a file written during the load differs again at the next look, and a
  // set that fails to load is reported once, not on every call.
  stamp_ = std::move(now);
  return TillLinkOptions(folder_, base_);
}

}  // namespace orvo
