// Shop CA, server certificate and till enrolment.
#include "admin/shop_tls.h"

#include <sys/stat.h>

#include <cstdio>
#include <ctime>
#include <filesystem>

#include "admin/shop_admin.h"
#include "journal/journal_shop.h"
#include "platform/tls/shop_authority.h"
#include "shop/till_store.h"
#include "store/pg_db.h"

namespace orvo {
namespace {

Status CheckShopExists(const std::string& dbPath) {
  auto exists = ShopExists(dbPath);
  if (!exists.ok()) return exists.status();
  if (!*exists) return Status::NotFound("no shop database " + dbPath + " (make one with init)");
  return Status::Ok();
}

bool Exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

std::string UtcNow() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return buf;
}

Status WriteText(const std::string& path, const std::string& text, unsigned mode) {
  return WriteFileAtomically(path, text.data(), text.size(), mode);
}

}  // namespace

ShopTlsFiles ShopTlsFiles::For(const std::string& target) {
  const std::string dbPath = ShopFilesBase(target);
  return {dbPath + ".ca.pem", dbPath + ".ca-key.pem", dbPath + ".server.pem",
          dbPath + ".server-key.pem"};
}

bool HasShopTls(const std::string& dbPath) {
  const ShopTlsFiles f = ShopTlsFiles::For(dbPath);
  return Exists(f.certificate) && Exists(f.key) && Exists(f.authority);
}

Status CreateShopTls(const std::string& dbPath) {
  const ShopTlsFiles f = ShopTlsFiles::For(dbPath);
  for (const std::string* p : {&f.authority, &f.authorityKey, &f.certificate, &f.key})
    if (Exists(*p)) return Status::Invalid(*p + " already exists; nothing was changed");
  const std::string shopName = std::filesystem::path(dbPath).stem().string();
  auto ca = tls::MakeAuthority("Orvo shop CA " + shopName, 20 * 365);
  if (!ca.ok()) return ca.status();
  auto server = tls::IssueCertificate(*ca, {tls::kServerName, tls::CertificateUse::kServer});
  if (!server.ok()) return server.status();
  // Keys first and owner-only: a half-made set never leaves a key readable.
  if (Status s = WriteText(f.authorityKey, ca->key, 0600); !s.ok()) return s;
  if (Status s = WriteText(f.key, server->key, 0600); !s.ok()) return s;
  if (Status s = WriteText(f.authority, ca->certificate, 0644); !s.ok()) return s;
  return WriteText(f.certificate, server->certificate, 0644);
}

Status EnrolTill(const std::string& dbPath, const std::string& name, const std::string& dir,
                 const EnrolOptions& options) {
  if (Status s = CheckTillName(name); !s.ok()) return s;
  const ShopTlsFiles f = ShopTlsFiles::For(dbPath);
  if (Status s = CheckShopExists(dbPath); !s.ok()) return s;
  if (!HasShopTls(dbPath))
    return Status::NotFound("the shop has no certificate authority yet (run init --db " + dbPath +
                            ")");
  auto c = Connection::open(dbPath, SqliteDb::Mode::kReadWrite);
  if (!c.ok()) return c.status();
  auto tills = AllTills(*c);
  if (!tills.ok()) return tills.status();
  for (const TillRow& t : *tills)
    if (t.name == name && t.revoked.empty() && !options.replace)
      return Status::Invalid("till \"" + name +
                             "\" is enrolled already (enrol-till --replace gives it a new "
                             "certificate and stops the old one)");
  tls::PemPair ca;
  auto caCert = ReadWholeFile(f.authority);
  if (!caCert.ok()) return caCert.status();
  const std::string keyPath = options.authorityKey.empty() ? f.authorityKey : options.authorityKey;
  auto caKey = ReadWholeFile(keyPath);
  if (!caKey.ok())
    return Status::NotFound("cannot read the CA key " + keyPath +
                            " (give --ca-key where it is kept): " + caKey.status().message());
  ca = {*caCert, *caKey};
  auto issued = tls::IssueCertificate(
      ca, {name, tls::CertificateUse::kClient, options.days, options.startDaysAgo});
  if (!issued.ok()) return issued.status();
  auto described = tls::DescribeCertificate(issued->certificate);
  if (!described.ok()) return described.status();

  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) return Status::IoError("cannot make " + dir + ": " + ec.message());
  const std::filesystem::path out(dir);
  if (Status s = WriteText((out / kTillKeyFile).string(), issued->key, 0600); !s.ok()) return s;
  if (Status s = WriteText((out / kTillCertificateFile).string(), issued->certificate, 0644);
      !s.ok())
    return s;
  if (Status s = WriteText((out / kTillAuthorityFile).string(), *caCert, 0644); !s.ok()) return s;
  // Recorded last: a till whose files could not be written is not enrolled.
  return journal::WithEntry(*c, dbPath, "enrolled till \"" + name + "\"", [&] {
    return PutTill(*c, {name, described->fingerprint, UtcNow(), {}});
  });
}

Result<std::string> TillsReport(const std::string& dbPath) {
  if (Status s = CheckShopExists(dbPath); !s.ok()) return s;
  auto c = Connection::open(dbPath, SqliteDb::Mode::kReadWrite);
  if (!c.ok()) return c.status();
  auto tills = AllTills(*c);
  if (!tills.ok()) return tills.status();
  std::string out;
  char buf[256];
  std::snprintf(buf, sizeof buf, "%-32s  %-20s  %-20s  %s\n", "till", "enrolled (UTC)",
                "revoked (UTC)", "certificate SHA-256");
  out += buf;
  for (const TillRow& t : *tills) {
    std::snprintf(buf, sizeof buf, "%-32s  %-20s  %-20s  %.16s...\n", t.name.c_str(),
                  t.enrolled.c_str(), t.revoked.empty() ? "-" : t.revoked.c_str(),
                  t.fingerprint.c_str());
    out += buf;
  }
  if (tills->empty()) out += "(no till enrolled: enrol-till NAME --out DIR)\n";
  return out;
}

Status RevokeTillNamed(const std::string& dbPath, const std::string& name) {
  if (Status s = CheckShopExists(dbPath); !s.ok()) return s;
  auto c = Connection::open(dbPath, SqliteDb::Mode::kReadWrite);
  if (!c.ok()) return c.status();
  return journal::WithEntry(*c, dbPath, "revoked till \"" + name + "\"",
                            [&] { return RevokeTill(*c, name, UtcNow()); });
}

}  // namespace orvo
