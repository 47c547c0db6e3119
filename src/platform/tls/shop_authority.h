// The shop's own certificate authority: a CA key and certificate made once, and the server's
// and each till's certificate signed by it. Everything is PEM text; keys are EC P-256.
#pragma once

#include <string>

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
};

// A self-signed CA named `commonName`, valid for `days`.
Result<PemPair> MakeAuthority(const std::string& commonName, int days);
// A certificate of `authority` for the request: server certificates carry kServerName and may
// only serve; client certificates may only be clients.
Result<PemPair> IssueCertificate(const PemPair& authority, const IssueRequest& request);
// The common name and fingerprint of a PEM certificate.
Result<PeerCertificate> DescribeCertificate(const std::string& pem);

}  // namespace orvo::tls
