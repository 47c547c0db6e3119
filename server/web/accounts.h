// Back-office accounts: Argon2id password hashes (libsodium crypto_pwhash), sign-in with a
// lockout after repeated failures.
#pragma once

#include <cstdint>
#include <string>

#include "platform/base/status.h"
#include "store/connection.h"
#include "web/roles.h"

namespace orvo::web {

inline constexpr int kFailuresBeforeLock = 5;
inline constexpr std::int64_t kLockSeconds = 15 * 60;

// Names: 1 to 32 letters, digits, '.', '-', '_' or '@'. Passwords: 8 to 256 bytes.
Status CheckUserName(const std::string& name);
Status CheckPassword(const std::string& password);

Result<std::string> HashPassword(const std::string& password);
bool VerifyPassword(const std::string& hash, const std::string& password);

// Adds a user with `role` or gives one a new password (an existing user keeps its role).
Status AddWebUser(Connection& c, const std::string& name, const std::string& password,
                  Role role = Role::kOwner);

enum class SignInOutcome { kSignedIn, kWrong, kLocked, kFailed };
struct SignInResult {
  SignInOutcome outcome = SignInOutcome::kWrong;
  std::string message;  // for the page: never says whether the name exists
  Role role = Role::kClerk;
};
// Checks the password; the fifth wrong one in a row locks the account for kLockSeconds, and
// a locked account is refused even with the right password, and so is a disabled one (which
// says so only to whoever knows its password).
SignInResult SignIn(Connection& c, const std::string& name, const std::string& password,
                    std::int64_t nowUnix);

}  // namespace orvo::web
