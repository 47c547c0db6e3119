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
};

struct WebChangeRow {
  std::string at;  // UTC, ISO 8601
  std::string user;
  std::string what;
};

// The web_users columns, written once (no CSV file or form shows them).
const FieldTable<WebUserRow>& WebUserFields();

Result<std::optional<WebUserRow>> WebUserByName(Connection& c, const std::string& name);
Result<std::vector<WebUserRow>> AllWebUsers(Connection& c);
// Adds the user or sets a new password (which clears failures and the lock).
Status PutWebUser(Connection& c, const std::string& name, const std::string& passwordHash);
// Removes the user; false when there was none of that name.
Result<bool> RemoveWebUser(Connection& c, const std::string& name);
Status SetWebUserFailures(Connection& c, const std::string& name, int failures,
                          std::int64_t lockedUntil);

Status AppendWebChange(Connection& c, const WebChangeRow& change);
// Newest first.
Result<std::vector<WebChangeRow>> RecentWebChanges(Connection& c, int limit);

}  // namespace orvo
