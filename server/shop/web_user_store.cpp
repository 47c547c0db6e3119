// SQL of the web_users and web_changes tables.
#include "shop/web_user_store.h"

#include "shop/field_sql.h"

namespace orvo {
using W = WebUserRow;

const FieldTable<W>& WebUserFields() {
  using K = FieldKind;
  static const FieldTable<W> table = {
      {"name", "name", K::kText, 0, 0, nullptr, false, true, Member<&W::name>()},
      {"password_hash", "password_hash", K::kText, 0, 0, nullptr, false, true,
       Member<&W::passwordHash>()},
      {"failures", "failures", K::kWhole, 0, 0, nullptr, false, true, Member<&W::failures>()},
      {"locked_until", "locked_until", K::kWhole, 0, 0, nullptr, false, true,
       Member<&W::lockedUntil>()},
  };
  return table;
}

namespace {

#define WEB_USER_SQL(before, after)                                              \
  ([]() -> const char* {                                                         \
    static const std::string sql =                                               \
        std::string(before) + SelectList(WebUserFields(), "web_users.") + after; \
    return sql.c_str();                                                          \
  }())

WebUserRow ReadWebUser(const Statement& s) {
  WebUserRow r;
  ReadFields(WebUserFields(), s, r);
  return r;
}

}  // namespace

Result<std::optional<WebUserRow>> WebUserByName(Connection& c, const std::string& name) {
  auto s = c.stmt(WEB_USER_SQL("SELECT ", " FROM web_users WHERE name = ?1"));
  if (!s.ok()) return s.status();
  (*s)->bind(1, name);
  std::optional<WebUserRow> row;
  if ((*s)->step()) row = ReadWebUser(**s);
  if (!(*s)->status().ok()) return (*s)->status();
  (*s)->reset();
  return row;
}

Result<std::vector<WebUserRow>> AllWebUsers(Connection& c) {
  auto s = c.stmt(WEB_USER_SQL("SELECT ", " FROM web_users ORDER BY name"));
  if (!s.ok()) return s.status();
  std::vector<WebUserRow> out;
  while ((*s)->step()) out.push_back(ReadWebUser(**s));
  if (!(*s)->status().ok()) return (*s)->status();
  (*s)->reset();
  return out;
}

Status PutWebUser(Connection& c, const std::string& name, const std::string& passwordHash) {
  auto s = c.stmt(
      "INSERT OR REPLACE INTO web_users(name, password_hash, failures, locked_until) "
      "VALUES(?1, ?2, 0, 0)");
  if (!s.ok()) return s.status();
  (*s)->bind(1, name).bind(2, passwordHash);
  return (*s)->run();
}

Result<bool> RemoveWebUser(Connection& c, const std::string& name) {
  auto s = c.stmt("DELETE FROM web_users WHERE name = ?1 RETURNING name");
  if (!s.ok()) return s.status();
  (*s)->bind(1, name);
  const bool removed = (*s)->step();
  if (!(*s)->status().ok()) return (*s)->status();
  (*s)->reset();
  return removed;
}

Status SetWebUserFailures(Connection& c, const std::string& name, int failures,
                          std::int64_t lockedUntil) {
  auto s = c.stmt("UPDATE web_users SET failures = ?2, locked_until = ?3 WHERE name = ?1");
  if (!s.ok()) return s.status();
  (*s)->bind(1, name).bind(2, failures).bind(3, lockedUntil);
  return (*s)->run();
}

Status AppendWebChange(Connection& c, const WebChangeRow& change) {
  // "user" quoted: PostgreSQL reads a bare user as the session's role.
  auto s = c.stmt("INSERT INTO web_changes(at, \"user\", what) VALUES(?1, ?2, ?3)");
  if (!s.ok()) return s.status();
  (*s)->bind(1, change.at).bind(2, change.user).bind(3, change.what);
  return (*s)->run();
}

Result<std::vector<WebChangeRow>> RecentWebChanges(Connection& c, int limit) {
  auto s = c.stmt("SELECT at, \"user\", what FROM web_changes ORDER BY id DESC LIMIT ?1");
  if (!s.ok()) return s.status();
  (*s)->bind(1, static_cast<std::int64_t>(limit));
  std::vector<WebChangeRow> out;
  while ((*s)->step()) out.push_back({(*s)->text(0), (*s)->text(1), (*s)->text(2)});
  if (!(*s)->status().ok()) return (*s)->status();
  (*s)->reset();
  return out;
}

}  // namespace orvo
