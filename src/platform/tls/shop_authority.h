// The shop's own certificate authority: a CA key and certificate made once, and the server's
// and each till's certificate signed by it. Everything is PEM text; keys are EC P-256.
#pragma once

#include <string>
#include <vector>

#include "platform/base/status.h"
#include "platform/tls/tls_channel.h"

namespace orvo::tls {

struct PemPair {
  std::string certificate, key;
};

enum class CertificateUse { kServer, kClient };

struct IssueRequest {
  std::string commonName;
  CertificateUse use = CertificateUse::kClient;
  int days = 3650;
  int startDaysAgo = 0;  // > 0 back-dates the validity (and, with a short life, expires it)
  // A server certificate's further names: host names and IP addresses (kServerName is
  // always one of its names).
  std::vector<std::string> altNames;
};

// Whether `name` may name a server in a certificate: an IPv4 or IPv6 address, or a host name
// of letters, digits, '-' and '.' (a leading "*." for a wildcard); the reason if not.
Status CheckServerName(const std::string& name);

// A self-signed CA named `commonName`, valid for `days`.
Result<PemPair> MakeAuthority(const std::string& commonName, int days);
// A certificate of `authority` for the request: server certificates carry kServerName and the
// request's further names, and may only serve; client certificates may only be clients.
Result<PemPair> IssueCertificate(const PemPair& authority, const IssueRequest& request);
// The common name and fingerprint of a PEM certificate.
Result<PeerCertificate> DescribeCertificate(const std::string& pem);

}  // namespace orvo::tls
