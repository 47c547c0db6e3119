// Back-office accounts: Argon2id password hashes (libsodium crypto_pwhash), sign-in with a
// lockout after repeated failures of one name from one address.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <semaphore>
#include <string>
#include <utility>

#include "platform/base/status.h"
#include "store/connection.h"

namespace orvo::web {

inline constexpr int kFailuresBeforeLock = 5;
inline constexpr std::int64_t kLockSeconds = 15 * 60;

// Names: 1 to 32 letters, digits, '.', '-', '_' or '@'. Passwords: 8 to 256 bytes.
Status CheckUserName(const std::string& name);
Status CheckPassword(const std::string& password);

Result<std::string> HashPassword(const std::string& password);
bool VerifyPassword(const std::string& hash, const std::string& password);

// Adds a user or gives one a new password.
Status AddWebUser(Connection& c, const std::string& name, const std::string& password);

enum class SignInOutcome { kSignedIn, kWrong, kLocked, kFailed };
struct SignInResult {
  SignInOutcome outcome = SignInOutcome::kWrong;
  std::string message;  // for the page: never says whether the name exists
};

// The account's password hash as stored (read under the caller's database lock), nullopt for
// a name nobody has.
using PasswordHashOf = std::function<Result<std::optional<std::string>>()>;

// Sign-ins of the back office. The fifth wrong password in a row for a name from one address
// locks that name from that address for kLockSeconds (even with the right password), so that
// a stranger's guesses never lock the owner out from elsewhere; unknown names are counted the
// same way and answered the same words, so nothing tells them apart. The Argon2id check runs
// outside any database lock, and only so many at once: a flood of sign-ins costs the memory
// of a few hashes and holds up nothing else.
class SignInGate {
 public:
  explicit SignInGate(int hashesAtOnce = 2) : hashes_(hashesAtOnce) {}
  SignInResult signIn(const std::string& name, const std::string& address,
                      const std::string& password, std::int64_t nowUnix,
                      const PasswordHashOf& hashOf);

 private:
  struct Failures {
    int count = 0;
    std::int64_t last = 0, lockedUntil = 0;
  };
  std::mutex mu_;
  std::map<std::pair<std::string, std::string>, Failures> failures_;
  std::counting_semaphore<64> hashes_;
};

}  // namespace orvo::web
