// SQL of the web_users and web_changes tables.
#include "shop/web_user_store.h"

#include <string>
#include <utility>

#include "shop/field_sql.h"
#include "store/query_rows.h"

namespace orvo {
using W = WebUserRow;

// Keeps the back-office accounts and the log of changes made there. Two field tables tie each
// column to its struct member, and the select lists, the row readers and the log's insert are made
// from them, so these agree on order; the account updates name their columns by hand. Accounts are
// found by name, and the lock is only stored here, not judged. Log entries are added and read,
// never altered.
const FieldTable<W>& WebUserFields() {
  using K = FieldKind;
  static const FieldTable<W> table = {
      {"name", "name", K::kText, 0, 0, nullptr, false, true, Member<&W::name>()},
      {"password_hash", "password_hash", K::kText, 0, 0, nullptr, false, true,
       Member<&W::passwordHash>()},
      {"failures", "failures", K::kWhole, 0, 0, nullptr, false, true, Member<&W::failures>()},
      {"locked_until", "locked_until", K::kWhole, 0, 0, nullptr, false, true,
       Member<&W::lockedUntil>()},
      {"role", "role", K::kText, 0, 0, nullptr, false, true, Member<&W::role>()},
      {"disabled", "disabled", K::kFlag, 0, 1, nullptr, false, true, Member<&W::disabled>()},
  };
  return table;
}

const FieldTable<WebChangeRow>& WebChangeFields() {
  using K = FieldKind;
  using C = WebChangeRow;
  // The order here is the order of both the insert's parameters and the selected columns. The
  // table's id is not listed, as it serves only for sorting.
  static const FieldTable<C> table = {
      {"at", "at", K::kText, 0, 0, "When (UTC)", false, true, Member<&C::at>()},
      {"user", "user", K::kText, 0, 0, "User", false, true, Member<&C::user>()},
      {"what", "what", K::kText, 0, 0, "Change", false, true, Member<&C::what>()},
  };
  return table;
}

// Columns and placeholders are both derived from `table`, so a field added there needs no change
// here.
std::string WebChangeInsertSql(const FieldTable<WebChangeRow>& table) {
  return "INSERT INTO web_changes(" + ColumnList(table, true) + ") VALUES(" +
         Placeholders(OwnFieldCount(table)) + ")";
}

std::string WebChangeSelectSql(const FieldTable<WebChangeRow>& table) {
  // The prefix matters for the column user: PostgreSQL takes the bare word as the name of the
  // session's user. Sorting by id and not by the text in `at` keeps entries of the same moment in
  // a fixed order.
  return "SELECT " + SelectList(table, "web_changes.") +
         " FROM web_changes ORDER BY id DESC LIMIT ?1";
}

namespace {

// Each use is a lambda of its own with its own static text, so each query has a lasting address to
// serve as its key in the statement cache.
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
  // Empty when nobody has that name. One step is enough, because name is unique: the ON
  // CONFLICT(name) in PutWebUser depends on that.
  std::optional<WebUserRow> row;
  if ((*s)->step()) row = ReadWebUser(**s);
  if (!(*s)->status().ok()) return (*s)->status();
  (*s)->reset();
  return row;
}

Result<std::vector<WebUserRow>> AllWebUsers(Connection& c) {
  auto s = c.stmt(WEB_USER_SQL("SELECT ", " FROM web_users ORDER BY name"));
  if (!s.ok()) return s.status();
  return CollectRows<std::vector<WebUserRow>>(
      **s, [](const Statement& row, auto& out) { out.push_back(ReadWebUser(row)); });
}

Status PutWebUser(Connection& c, const std::string& name, const std::string& passwordHash,
                  const std::string& role) {
  // On a conflict only the listed columns change, so `role` counts for a new user alone, and a
  // disabled account stays disabled after it gets a new password.
  auto s = c.stmt(
      "INSERT INTO web_users(name, password_hash, failures, locked_until, role, disabled) "
      "VALUES(?1, ?2, 0, 0, ?3, 0) ON CONFLICT(name) DO UPDATE SET "
      "password_hash = excluded.password_hash, failures = 0, locked_until = 0");
  if (!s.ok()) return s.status();
  (*s)->bind(1, name).bind(2, passwordHash).bind(3, role);
  return (*s)->run();
}

// A name that is not stored matches no row, and the result does not say so; RemoveWebUser is the
// one that reports it.
Status SetWebUserRole(Connection& c, const std::string& name, const std::string& role) {
  auto s = c.stmt("UPDATE web_users SET role = ?2 WHERE name = ?1");
  if (!s.ok()) return s.status();
  (*s)->bind(1, name).bind(2, role);
  return (*s)->run();
}

// Touches the flag alone: password, role, failure count and lock are as before once the account is
// enabled again.
Status SetWebUserDisabled(Connection& c, const std::string& name, bool disabled) {
  auto s = c.stmt("UPDATE web_users SET disabled = ?2 WHERE name = ?1");
  if (!s.ok()) return s.status();
  (*s)->bind(1, name).bind(2, disabled ? 1 : 0);
  return (*s)->run();
}

Result<bool> RemoveWebUser(Connection& c, const std::string& name) {
  // RETURNING yields a row for the deleted user, so whether step() finds one tells if there was
  // anything to remove.
  auto s = c.stmt("DELETE FROM web_users WHERE name = ?1 RETURNING name");
  if (!s.ok()) return s.status();
  (*s)->bind(1, name);
  const bool removed = (*s)->step();
  // Checked before `removed` is used, since step() is also false when the delete failed.
  if (!(*s)->status().ok()) return (*s)->status();
  (*s)->reset();
  return removed;
}

// Both values replace the stored ones and nothing is counted here: the caller works out the new
// count, and 0 with 0 clears failures and lock.
Status SetWebUserFailures(Connection& c, const std::string& name, int failures,
                          std::int64_t lockedUntil) {
  auto s = c.stmt("UPDATE web_users SET failures = ?2, locked_until = ?3 WHERE name = ?1");
  if (!s.ok()) return s.status();
  (*s)->bind(1, name).bind(2, failures).bind(3, lockedUntil);
  return (*s)->run();
}

Status AppendWebChange(Connection& c, const WebChangeRow& change) {
  // Static because the cache goes by address: a text built anew on each call would have no lasting
  // address. BindFields goes through the same table, so values meet their columns.
  static const std::string sql = WebChangeInsertSql(WebChangeFields());
  auto s = c.stmt(sql.c_str());
  if (!s.ok()) return s.status();
  BindFields(WebChangeFields(), **s, change);
  return (*s)->run();
}

Result<std::vector<WebChangeRow>> RecentWebChanges(Connection& c, int limit) {
  static const std::string sql = WebChangeSelectSql(WebChangeFields());
  auto s = c.stmt(sql.c_str());
  if (!s.ok()) return s.status();
  (*s)->bind(1, static_cast<std::int64_t>(limit));
  // emplace_back adds an empty row and returns a reference to it, so the fields are read straight
  // into the result.
  return CollectRows<std::vector<WebChangeRow>>(**s, [](const Statement& row, auto& out) {
    ReadFields(WebChangeFields(), row, out.emplace_back());
  });
}

}  // namespace orvo
