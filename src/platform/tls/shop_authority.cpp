// Making and signing certificates with OpenSSL 3.
#include "platform/tls/shop_authority.h"

#include <arpa/inet.h>
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <string_view>

#include "platform/tls/openssl_errors.h"

namespace orvo::tls {
namespace {

// Makes EC keys with certificates, either self-signed as an authority or signed by one, and
// returns both as PEM text. Both ways follow one order: key, unsigned certificate, issuer name,
// extensions, signature, PEM. The signature comes after all other changes because it covers them.
// Issuing also parses the authority's PEM first and checks that its two halves match. OpenSSL
// objects sit in unique_ptrs that share one deleter, and the error queue is cleared on entry so
// that a message tells of this call and not of an earlier one.
struct Free {
  void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
  void operator()(X509* p) const { X509_free(p); }
  void operator()(BIO* p) const { BIO_free(p); }
  void operator()(X509_EXTENSION* p) const { X509_EXTENSION_free(p); }
};
using Key = std::unique_ptr<EVP_PKEY, Free>;
using Cert = std::unique_ptr<X509, Free>;
using Bio = std::unique_ptr<BIO, Free>;

// The BIO keeps ownership of its memory, so the text is copied out before the caller frees the
// BIO.
std::string BioText(BIO* bio) {
  char* data = nullptr;
  const long n = BIO_get_mem_data(bio, &data);
  return n > 0 ? std::string(data, static_cast<std::size_t>(n)) : std::string();
}

// No cipher and no passphrase are given, so the PEM text holds the private key unencrypted.
Result<std::string> KeyPem(EVP_PKEY* key) {
  Bio bio(BIO_new(BIO_s_mem()));
  if (!bio || PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr) != 1)
    return Status::IoError(TakeOpenSslError("cannot write key"));
  return BioText(bio.get());
}

Result<std::string> CertPem(X509* cert) {
  Bio bio(BIO_new(BIO_s_mem()));
  if (!bio || PEM_write_bio_X509(bio.get(), cert) != 1)
    return Status::IoError(TakeOpenSslError("cannot write certificate"));
  return BioText(bio.get());
}

Result<Key> ReadKey(const std::string& pem) {
  // The BIO reads straight from `pem` without copying it, so the string must outlive the BIO.
  Bio bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
  Key key(bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr) : nullptr);
  if (!key) return Status::Corrupt(TakeOpenSslError("not a private key"));
  return key;
}

// Takes the first certificate in the text; any that follow it are ignored.
Result<Cert> ReadCert(const std::string& pem) {
  Bio bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
  Cert cert(bio ? PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr) : nullptr);
  if (!cert) return Status::Corrupt(TakeOpenSslError("not a certificate"));
  return cert;
}

// `value` is in OpenSSL's configuration syntax. The context supplies what some values are derived
// from: "hash" needs the public key of `cert`, and "keyid" the subject key identifier of `issuer`,
// so those must be set before. X509_add_ext adds a copy, hence `ext` is still freed here.
bool AddExtension(X509* cert, X509* issuer, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  std::unique_ptr<X509_EXTENSION, Free> ext(X509V3_EXT_conf_nid(nullptr, &ctx, nid, value));
  return ext && X509_add_ext(cert, ext.get(), -1) == 1;
}

// A new certificate for `key` named `cn`, without extensions, not yet signed.
Cert NewCert(EVP_PKEY* key, const std::string& cn, int days, int startDaysAgo) {
  Cert cert(X509_new());
  if (!cert) return cert;
  // Versions count from zero: 2 means X.509 v3, which extensions require.
  X509_set_version(cert.get(), 2);
  unsigned char serial[16];
  if (RAND_bytes(serial, sizeof serial) != 1) return nullptr;
  serial[0] &= 0x7f;  // positive
  BIGNUM* bn = BN_bin2bn(serial, sizeof serial, nullptr);
  // Writes into the certificate's own serial number, so `asn` is not ours to free; it only tells
  // whether the conversion worked.
  ASN1_INTEGER* asn = bn ? BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(cert.get())) : nullptr;
  BN_free(bn);
  if (!asn) return nullptr;
  // With startDaysAgo 1 and days 30, start is -86400: validity begins 86700 seconds ago and ends
  // 29 days from now. Back-dating therefore moves the end as well.
  const long start = -static_cast<long>(startDaysAgo) * 86400;
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), start - 300);  // some clock slack
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), start + static_cast<long>(days) * 86400);
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                             reinterpret_cast<const unsigned char*>(cn.c_str()), -1, -1, 0);
  // The certificate takes its own reference to the key; the caller still owns `key`.
  X509_set_pubkey(cert.get(), key);
  return cert;
}

Key NewKey() { return Key(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256")); }

bool IsAddress(const std::string& name) {
  unsigned char buf[16];
  return inet_pton(AF_INET, name.c_str(), buf) == 1 || inet_pton(AF_INET6, name.c_str(), buf) == 1;
}

}  // namespace

Status CheckServerName(const std::string& name) {
  // Addresses go first, since the colons of an IPv6 address would fail the character test below.
  if (IsAddress(name)) return Status::Ok();
  std::string_view rest = name;
  // Only a leading "*." is allowed: "*.shop.local" passes, while "*" alone or a star further in
  // fails the character test.
  if (rest.substr(0, 2) == "*.") rest.remove_prefix(2);
  const bool ok = !rest.empty() && rest.size() <= 253 && rest.front() != '.' &&
                  rest.front() != '-' && rest.back() != '.' &&
                  std::all_of(rest.begin(), rest.end(), [](char ch) {
                    // The cast matters: isalnum is undefined for negative values, which a plain
                    // char above 127 can have.
                    return std::isalnum(static_cast<unsigned char>(ch)) || ch == '-' || ch == '.';
                  });
  if (!ok)
    return Status::Invalid("\"" + name +
                           "\" is neither an IP address nor a host name (letters, digits, '-' "
                           "and '.')");
  return Status::Ok();
}

Result<PemPair> MakeAuthority(const std::string& commonName, int days) {
  ERR_clear_error();
  Key key = NewKey();
  if (!key) return Status::IoError(TakeOpenSslError("cannot make a key"));
  Cert cert = NewCert(key.get(), commonName, days, 0);
  if (!cert) return Status::IoError(TakeOpenSslError("cannot make a certificate"));
  // Issuer and subject are the same name, which together with signing by its own key makes this a
  // self-signed root.
  X509_set_issuer_name(cert.get(), X509_get_subject_name(cert.get()));
  // pathlen:0 lets the authority sign end certificates but no further authorities. The subject key
  // identifier is needed later, when issued certificates point back to it.
  if (!AddExtension(cert.get(), cert.get(), NID_basic_constraints, "critical,CA:TRUE,pathlen:0") ||
      !AddExtension(cert.get(), cert.get(), NID_key_usage, "critical,keyCertSign,cRLSign") ||
      !AddExtension(cert.get(), cert.get(), NID_subject_key_identifier, "hash") ||
      X509_sign(cert.get(), key.get(), EVP_sha256()) <= 0)
    return Status::IoError(TakeOpenSslError("cannot sign the authority"));
  auto certPem = CertPem(cert.get());
  if (!certPem.ok()) return certPem.status();
  auto keyPem = KeyPem(key.get());
  if (!keyPem.ok()) return keyPem.status();
  return PemPair{*certPem, *keyPem};
}

Result<PemPair> IssueCertificate(const PemPair& authority, const IssueRequest& request) {
  ERR_clear_error();
  auto caCert = ReadCert(authority.certificate);
  if (!caCert.ok()) return Status::Corrupt("the authority's " + caCert.status().message());
  auto caKey = ReadKey(authority.key);
  if (!caKey.ok()) return Status::Corrupt("the authority's " + caKey.status().message());
  // A certificate signed with a key that does not match would be issued without complaint and then
  // fail every verification.
  if (X509_check_private_key(caCert->get(), caKey->get()) != 1) {
    ERR_clear_error();
    return Status::Corrupt("the authority's key does not belong to its certificate");
  }
  Key key = NewKey();
  if (!key) return Status::IoError(TakeOpenSslError("cannot make a key"));
  const bool server = request.use == CertificateUse::kServer;
  // A server certificate gets the fixed name; request.commonName counts only for clients.
  const std::string cn = server ? std::string(kServerName) : request.commonName;
  Cert cert = NewCert(key.get(), cn, request.days, request.startDaysAgo);
  if (!cert) return Status::IoError(TakeOpenSslError("cannot make a certificate"));
  // Must equal the authority's subject, as verifiers find the issuer by this name.
  X509_set_issuer_name(cert.get(), X509_get_subject_name(caCert->get()));
  // The fixed name is always listed first, which is why the loop skips it. An altNames entry
  // "shop.local" appends ",DNS:shop.local"; an address is tagged IP, because verifiers match
  // addresses against IP entries only.
  std::string san = std::string("DNS:") + kServerName;
  if (server) {
    for (const std::string& name : request.altNames) {
      // Checked: a comma or a colon in a name would add names of its own choosing.
      if (Status s = CheckServerName(name); !s.ok()) return s;
      if (name == kServerName) continue;
      san += (IsAddress(name) ? ",IP:" : ",DNS:") + name;
    }
  }
  // "keyid:always" makes this fail when the authority's certificate has no subject key identifier.
  bool ok = AddExtension(cert.get(), caCert->get(), NID_basic_constraints, "critical,CA:FALSE") &&
            AddExtension(cert.get(), caCert->get(), NID_key_usage, "critical,digitalSignature") &&
            AddExtension(cert.get(), caCert->get(), NID_ext_key_usage,
                         server ? "serverAuth" : "clientAuth") &&
            AddExtension(cert.get(), caCert->get(), NID_subject_key_identifier, "hash") &&
            AddExtension(cert.get(), caCert->get(), NID_authority_key_identifier, "keyid:always");
  if (ok && server) ok = AddExtension(cert.get(), caCert->get(), NID_subject_alt_name, san.c_str());
  // Signed with the authority's key, not the new one.
  if (!ok || X509_sign(cert.get(), caKey->get(), EVP_sha256()) <= 0)
    return Status::IoError(TakeOpenSslError("cannot sign the certificate"));
  auto certPem = CertPem(cert.get());
  if (!certPem.ok()) return certPem.status();
  auto keyPem = KeyPem(key.get());
  if (!keyPem.ok()) return keyPem.status();
  return PemPair{*certPem, *keyPem};
}

Result<PeerCertificate> DescribeCertificate(const std::string& pem) {
  ERR_clear_error();
  auto cert = ReadCert(pem);
  if (!cert.ok()) return cert.status();
  PeerCertificate d;
  char cn[256] = {};
  // Without a common name the call returns -1 and commonName stays empty; a longer one is cut to
  // 255 bytes.
  if (X509_NAME_get_text_by_NID(X509_get_subject_name(cert->get()), NID_commonName, cn, sizeof cn) >
      0)
    d.commonName = cn;
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned n = 0;
  // The hash covers the DER encoding, so line breaks or text around the PEM block do not change
  // the fingerprint.
  if (X509_digest(cert->get(), EVP_sha256(), md, &n) != 1)
    return Status::IoError(TakeOpenSslError("cannot hash the certificate"));
  static const char kDigits[] = "0123456789abcdef";
  // High half first: byte 0x3f becomes "3f", and the 32 bytes of SHA-256 give 64 characters
  // without separators.
  for (unsigned i = 0; i < n; ++i) {
    d.fingerprint += kDigits[md[i] >> 4];
    d.fingerprint += kDigits[md[i] & 15];
  }
  return d;
}

}  // namespace orvo::tls
