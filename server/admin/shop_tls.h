// The shop's TLS material beside its database, and the enrolment of tills:
//   DB.ca.pem / DB.ca-key.pem          the shop's certificate authority (key owner-only)
//   DB.server.pem / DB.server-key.pem  the server's certificate, signed by it
// A till folder gets till.pem, till-key.pem (owner-only) and shop-ca.pem.
#pragma once

#include <string>
#include <vector>

#include "platform/base/status.h"
#include "platform/tls/tls_channel.h"

namespace orvo {

inline constexpr char kTillCertificateFile[] = "till.pem";
inline constexpr char kTillKeyFile[] = "till-key.pem";
inline constexpr char kTillAuthorityFile[] = "shop-ca.pem";

struct ShopTlsFiles {
  std::string authority, authorityKey, certificate, key;
  static ShopTlsFiles For(const std::string& dbPath);
  tls::CredentialFiles serverCredentials() const { return {certificate, key, authority}; }
};

// The names the server's certificate carries: the one the tills check, this computer's host
// name, localhost, 127.0.0.1, ::1 and `extra` (host names or addresses), each once.
std::vector<std::string> ServerCertificateNames(const std::vector<std::string>& extra);
// Makes the CA and the server's certificate (with ServerCertificateNames(extra)); refuses when
// any of the files exists.
Status CreateShopTls(const std::string& dbPath, const std::vector<std::string>& extra = {});
// A new server certificate and key of the shop's CA (which stays as it is, so every enrolled
// till goes on trusting the server), named as CreateShopTls names it; the CA key comes from
// `authorityKey` when given. A running server takes it on SIGHUP.
Status ReissueServerCertificate(const std::string& dbPath, const std::vector<std::string>& extra,
                                const std::string& authorityKey = {});
// True when the shop has its server certificate (made by init).
bool HasShopTls(const std::string& dbPath);

struct EnrolOptions {
  std::string authorityKey;  // default: DB.ca-key.pem
  bool replace = false;      // enrol a till again that is enrolled (its old certificate stops)
  int days = 3650;
  int startDaysAgo = 0;  // back-dated validity (tests of expired certificates)
};
// Issues the till's certificate, records it in the shop and writes the three files to `dir`.
Status EnrolTill(const std::string& dbPath, const std::string& name, const std::string& dir,
                 const EnrolOptions& options = {});
// The enrolled and revoked tills, one per line.
Result<std::string> TillsReport(const std::string& dbPath);
Status RevokeTillNamed(const std::string& dbPath, const std::string& name);

}  // namespace orvo
