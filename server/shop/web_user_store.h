// Back-office accounts (not till operators): a password hash per name, the count of failed
// sign-ins and the time until which the account is locked; and the log of changes made there.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "shop/row_fields.h"
#include "store/connection.h"

namespace orvo {

struct WebUserRow {
  std::string name;
  std::string passwordHash;      // crypto_pwhash_str form
  int failures = 0;              // failed sign-ins since the last success
  std::int64_t lockedUntil = 0;  // Unix seconds; 0 when not locked
  std::string role = "owner";    // "owner", "manager" or "clerk"
  bool disabled = false;         // kept, but may not sign in
};

struct WebChangeRow {
  std::string at;  // UTC, ISO 8601
  std::string user;
  std::string what;
};

// The web_users columns, written once (no CSV file or form shows them).
const FieldTable<WebUserRow>& WebUserFields();
// The web_changes columns with the change log page's captions.
const FieldTable<WebChangeRow>& WebChangeFields();
// The change log's texts as made from `table`: the insert (one parameter per field, in table
// order) and the newest-first select (its limit the one parameter).
std::string WebChangeInsertSql(const FieldTable<WebChangeRow>& table);
std::string WebChangeSelectSql(const FieldTable<WebChangeRow>& table);

Result<std::optional<WebUserRow>> WebUserByName(Connection& c, const std::string& name);
Result<std::vector<WebUserRow>> AllWebUsers(Connection& c);
// Adds the user with `role` or sets a new password (which clears failures and the lock, and
// keeps the role of an existing user).
Status PutWebUser(Connection& c, const std::string& name, const std::string& passwordHash,
                  const std::string& role = "owner");
Status SetWebUserRole(Connection& c, const std::string& name, const std::string& role);
Status SetWebUserDisabled(Connection& c, const std::string& name, bool disabled);
// Removes the user (its entries in the change log stay); false when there was none of that
// name.
Result<bool> RemoveWebUser(Connection& c, const std::string& name);
Status SetWebUserFailures(Connection& c, const std::string& name, int failures,
                          std::int64_t lockedUntil);

Status AppendWebChange(Connection& c, const WebChangeRow& change);
// Newest first.
Result<std::vector<WebChangeRow>> RecentWebChanges(Connection& c, int limit);

}  // namespace orvo
