// Shop CA, server certificate and till enrolment.
#include "admin/shop_tls.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>

#include "admin/shop_admin.h"
#include "journal/journal_shop.h"
#include "platform/tls/shop_authority.h"
#include "shop/till_store.h"
#include "store/pg_db.h"
#include "store/utc_stamp.h"

namespace orvo {
namespace {

// Keeps a failed look (its own status) apart from a shop that is not there (NotFound with a hint),
// before a connection is opened.
Status CheckShopExists(const std::string& dbPath) {
  auto exists = ShopExists(dbPath);
  if (!exists.ok()) return exists.status();
  if (!*exists) return Status::NotFound("no shop database " + dbPath + " (make one with init)");
  return Status::Ok();
}

// False means only that stat did not succeed: a dangling link or a folder that may not be searched
// counts as missing too.
bool Exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

Status WriteText(const std::string& path, const std::string& text, unsigned mode) {
  return WriteFileAtomically(path, text.data(), text.size(), mode);
}

// The till folder, made if it is missing; whatever the umask, only its owner may change what
// is in it (someone who could swap its certificate or settings would steer the till).
Status MakeTillFolder(const std::string& dir) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // Returns false for a folder that was there already, which is fine, so `ec` is tested and not
  // the result.
  fs::create_directories(dir, ec);
  if (ec) return Status::IoError("cannot make " + dir + ": " + ec.message());
  const fs::perms now = fs::status(dir, ec).permissions();
  if (ec) return Status::IoError("cannot read " + dir + ": " + ec.message());
  // A folder of mode 0775 has the group's write bit and becomes 0755; one that is 0755 already is
  // not touched. The remove option takes away just these two bits and leaves the rest as they
  // were.
  if ((now & (fs::perms::group_write | fs::perms::others_write)) != fs::perms::none) {
    fs::permissions(dir, fs::perms::group_write | fs::perms::others_write, fs::perm_options::remove,
                    ec);
    if (ec)
      return Status::IoError(dir + " is writable by others and cannot be changed: " + ec.message());
  }
  return Status::Ok();
}

}  // namespace

// The braces fill the members in the order they are declared (authority, authorityKey,
// certificate, key), so a reordering there must be followed here. With a base of shop.db the
// authority is shop.db.ca.pem.
ShopTlsFiles ShopTlsFiles::For(const std::string& target) {
  const std::string dbPath = ShopFilesBase(target);
  return {dbPath + ".ca.pem", dbPath + ".ca-key.pem", dbPath + ".server.pem",
          dbPath + ".server-key.pem"};
}

// The CA key is not asked for: it may be kept elsewhere and handed in with --ca-key.
bool HasShopTls(const std::string& dbPath) {
  const ShopTlsFiles f = ShopTlsFiles::For(dbPath);
  return Exists(f.certificate) && Exists(f.key) && Exists(f.authority);
}

std::vector<std::string> ServerCertificateNames(const std::vector<std::string>& extra) {
  std::vector<std::string> names = {tls::kServerName};
  // Zeroed, and gethostname is given one byte less, so the name ends in a zero byte even when it
  // is cut. A host name that CheckServerName refuses is left out quietly, as nobody asked for it
  // by hand.
  char host[256] = {};
  if (::gethostname(host, sizeof host - 1) == 0 && host[0] && tls::CheckServerName(host).ok())
    names.push_back(host);
  names.insert(names.end(), {"localhost", "127.0.0.1", "::1"});
  names.insert(names.end(), extra.begin(), extra.end());
  // Keeps the first of equal names and their order, so kServerName stays in front; an `extra` of
  // "localhost" adds nothing.
  std::vector<std::string> once;
  for (const std::string& n : names)
    if (std::find(once.begin(), once.end(), n) == once.end()) once.push_back(n);
  return once;
}

namespace {
// Shared by CreateShopTls and ReissueServerCertificate, so both give the same names. Unlike the
// host name, a bad name in `extra` is an error, because the caller asked for it.
Result<tls::PemPair> IssueServer(const tls::PemPair& ca, const std::vector<std::string>& extra) {
  for (const std::string& name : extra)
    if (Status s = tls::CheckServerName(name); !s.ok()) return s;
  tls::IssueRequest request{tls::kServerName, tls::CertificateUse::kServer};
  request.altNames = ServerCertificateNames(extra);
  return tls::IssueCertificate(ca, request);
}
}  // namespace

Status CreateShopTls(const std::string& dbPath, const std::vector<std::string>& extra) {
  const ShopTlsFiles f = ShopTlsFiles::For(dbPath);
  // All four are looked at before anything is made: a new CA over an old one would cut off the
  // tills whose certificates the old one signed. A set broken off halfway is refused as well.
  for (const std::string* p : {&f.authority, &f.authorityKey, &f.certificate, &f.key})
    if (Exists(*p)) return Status::Invalid(*p + " already exists; nothing was changed");
  // IssueServer checks these again; here a bad name is refused before a CA is made for nothing.
  for (const std::string& name : extra)
    if (Status s = tls::CheckServerName(name); !s.ok()) return s;
  const std::string shopName = std::filesystem::path(dbPath).stem().string();
  auto ca = tls::MakeAuthority("Orvo shop CA " + shopName, 20 * 365);
  if (!ca.ok()) return ca.status();
  auto server = IssueServer(*ca, extra);
  if (!server.ok()) return server.status();
  // Keys first and owner-only: a half-made set never leaves a key readable.
  if (Status s = WriteText(f.authorityKey, ca->key, 0600); !s.ok()) return s;
  if (Status s = WriteText(f.key, server->key, 0600); !s.ok()) return s;
  if (Status s = WriteText(f.authority, ca->certificate, 0644); !s.ok()) return s;
  // Last on purpose: HasShopTls needs this file, so it stays false until the whole set is written.
  return WriteText(f.certificate, server->certificate, 0644);
}

Status ReissueServerCertificate(const std::string& dbPath, const std::vector<std::string>& extra,
                                const std::string& authorityKey) {
  if (!HasShopTls(dbPath))
    return Status::NotFound("the shop has no certificate authority yet (run init --db " + dbPath +
                            ")");
  const ShopTlsFiles f = ShopTlsFiles::For(dbPath);
  auto caCert = ReadWholeFile(f.authority);
  if (!caCert.ok()) return caCert.status();
  // Only the key may come from elsewhere; the CA certificate is read from beside the shop, so the
  // two have to belong together.
  const std::string keyPath = authorityKey.empty() ? f.authorityKey : authorityKey;
  auto caKey = ReadWholeFile(keyPath);
  if (!caKey.ok())
    return Status::NotFound("cannot read the CA key " + keyPath +
                            " (give --ca-key where it is kept): " + caKey.status().message());
  auto server = IssueServer({*caCert, *caKey}, extra);
  if (!server.ok()) return server.status();
  // Each file is replaced whole; the key first, owner-only.
  if (Status s = WriteText(f.key, server->key, 0600); !s.ok()) return s;
  return WriteText(f.certificate, server->certificate, 0644);
}

Status EnrolTill(const std::string& dbPath, const std::string& name, const std::string& dir,
                 const EnrolOptions& options) {
  // Works in three stages: everything that can be refused is checked, the certificate is issued in
  // memory, and only then are files written and the till recorded.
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
  // A revoked till may be enrolled again without --replace; only a row of the same name that is
  // still active stands in the way.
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
  // For client use, where IssueServer asks for server use.
  auto issued = tls::IssueCertificate(
      ca, {name, tls::CertificateUse::kClient, options.days, options.startDaysAgo});
  if (!issued.ok()) return issued.status();
  // The shop's record keeps the fingerprint, so it is worked out before the till folder is
  // touched.
  auto described = tls::DescribeCertificate(issued->certificate);
  if (!described.ok()) return described.status();

  if (Status s = MakeTillFolder(dir); !s.ok()) return s;
  const std::filesystem::path out(dir);
  if (Status s = WriteText((out / kTillKeyFile).string(), issued->key, 0600); !s.ok()) return s;
  if (Status s = WriteText((out / kTillCertificateFile).string(), issued->certificate, 0644);
      !s.ok())
    return s;
  // Only the CA's certificate goes to the till, for checking the server; the CA key does not.
  if (Status s = WriteText((out / kTillAuthorityFile).string(), *caCert, 0644); !s.ok()) return s;
  // Recorded last: a till whose files could not be written is not enrolled.
  return journal::WithEntry(*c, dbPath, "enrolled till \"" + name + "\"", [&] {
    // The empty last field is `revoked`, which marks the till as active.
    return PutTill(*c, {name, described->fingerprint, UtcStamp(), {}});
  });
}

Result<std::string> TillsReport(const std::string& dbPath) {
  if (Status s = CheckShopExists(dbPath); !s.ok()) return s;
  auto c = Connection::open(dbPath, SqliteDb::Mode::kReadWrite);
  if (!c.ok()) return c.status();
  auto tills = AllTills(*c);
  if (!tills.ok()) return tills.status();
  std::string out;
  // A usual line takes 98 characters. The column widths are minimums, so a longer name pushes the
  // line out, and snprintf cuts it at 255 instead of writing past the end.
  char buf[256];
  std::snprintf(buf, sizeof buf, "%-32s  %-20s  %-20s  %s\n", "till", "enrolled (UTC)",
                "revoked (UTC)", "certificate SHA-256");
  out += buf;
  for (const TillRow& t : *tills) {
    // %.16s shows the first 16 characters of the fingerprint, enough to tell tills apart by eye.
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
  // Needs neither the till's folder nor the CA key: revoking goes by the name and a time stamp in
  // the shop's own record.
  return journal::WithEntry(*c, dbPath, "revoked till \"" + name + "\"",
                            [&] { return RevokeTill(*c, name, UtcStamp()); });
}

}  // namespace orvo
