// SQL of the tills table.
#include "shop/till_store.h"

#include <cctype>

namespace orvo {

// Keeps the enrolled tills with their certificate fingerprints. A till is active while its revoked
// column is NULL: enrolling writes NULL, revoking fills in a time, and ActiveTills returns the
// rows still NULL. The name rule is applied on enrolment, while revoking just looks the name up.
Status CheckTillName(const std::string& name) {
  const auto plain = [](char ch) {
    return std::isalnum(static_cast<unsigned char>(ch)) || ch == '-' || ch == '_' || ch == '.';
  };
  // front() is undefined on an empty string, so the empty test must come first. "till-1" passes,
  // but "-till" fails here although each of its characters is allowed.
  bool ok =
      !name.empty() && name.size() <= 32 && std::isalnum(static_cast<unsigned char>(name.front()));
  for (char ch : name) ok = ok && plain(ch);
  if (!ok)
    return Status::Invalid("a till name is 1 to 32 letters, digits, '-', '_' or '.', not \"" +
                           name + "\"");
  return Status::Ok();
}

Result<std::vector<TillRow>> AllTills(Connection& c) {
  auto s = c.stmt("SELECT name, fingerprint, enrolled, revoked FROM tills ORDER BY name");
  if (!s.ok()) return s.status();
  std::vector<TillRow> out;
  while ((*s)->step())
    out.push_back({(*s)->text(0), (*s)->text(1), (*s)->text(2),
                   (*s)->isNull(3) ? std::string() : (*s)->text(3)});
  if (!(*s)->status().ok()) return (*s)->status();
  (*s)->reset();
  return out;
}

// Ignores till.revoked and writes NULL, so enrolling a revoked till makes it active again.
Status PutTill(Connection& c, const TillRow& till) {
  if (Status s = CheckTillName(till.name); !s.ok()) return s;
  auto s = c.stmt(
      "INSERT OR REPLACE INTO tills(name, fingerprint, enrolled, revoked) VALUES(?1, ?2, ?3, "
      "NULL)");
  if (!s.ok()) return s.status();
  (*s)->bind(1, till.name).bind(2, till.fingerprint).bind(3, till.enrolled);
  return (*s)->run();
}

Status RevokeTill(Connection& c, const std::string& name, const std::string& when) {
  // The test for NULL keeps the first revocation time from being overwritten, and RETURNING yields
  // a row only if the update changed one.
  auto s =
      c.stmt("UPDATE tills SET revoked = ?2 WHERE name = ?1 AND revoked IS NULL RETURNING name");
  if (!s.ok()) return s.status();
  (*s)->bind(1, name).bind(2, when);
  const bool revoked = (*s)->step();
  // Checked before the flag is used, so that a failed update is not reported as an unknown till.
  if (Status st = (*s)->run(); !st.ok()) return st;
  // Either the name is unknown or the till was revoked before; the full list tells which.
  if (!revoked) {
    auto all = AllTills(c);
    if (!all.ok()) return all.status();
    for (const TillRow& t : *all)
      if (t.name == name) return Status::Invalid("till \"" + name + "\" is revoked already");
    return Status::NotFound("no till named \"" + name + "\" (list them with: tills)");
  }
  return Status::Ok();
}

Result<std::map<std::string, std::string>> ActiveTills(Connection& c) {
  auto s = c.stmt("SELECT name, fingerprint FROM tills WHERE revoked IS NULL");
  if (!s.ok()) return s.status();
  std::map<std::string, std::string> out;
  while ((*s)->step()) out[(*s)->text(0)] = (*s)->text(1);
  if (!(*s)->status().ok()) return (*s)->status();
  (*s)->reset();
  return out;
}

}  // namespace orvo
