// Password hashing and the sign-in rule.
#include "web/accounts.h"

#include <sodium.h>

#include <cctype>

#include "shop/web_user_store.h"

namespace orvo::web {

Status CheckUserName(const std::string& name) {
  bool ok = !name.empty() && name.size() <= 32;
  for (char ch : name) {
    ok = ok && (std::isalnum(static_cast<unsigned char>(ch)) || ch == '.' || ch == '-' ||
                ch == '_' || ch == '@');
  }
  if (!ok)
    return Status::Invalid(
        "a back-office user name is 1 to 32 letters, digits, '.', '-', '_' or '@'");
  return Status::Ok();
}

Status CheckPassword(const std::string& password) {
  if (password.size() < 8) return Status::Invalid("the password must have at least 8 characters");
  if (password.size() > 256) return Status::Invalid("the password is longer than 256 characters");
  return Status::Ok();
}

Result<std::string> HashPassword(const std::string& password) {
  if (sodium_init() < 0) return Status::IoError("libsodium cannot start");
  char out[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str_alg(out, password.data(), password.size(),
                            crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE,
                            crypto_pwhash_ALG_ARGON2ID13) != 0) {
    return Status::IoError("not enough memory to hash the password");
  }
  return std::string(out);
}

bool VerifyPassword(const std::string& hash, const std::string& password) {
  if (sodium_init() < 0 || hash.empty() || hash.size() >= crypto_pwhash_STRBYTES) return false;
  return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

Status AddWebUser(Connection& c, const std::string& name, const std::string& password, Role role) {
  if (Status s = CheckUserName(name); !s.ok()) return s;
  if (Status s = CheckPassword(password); !s.ok()) return s;
  auto hash = HashPassword(password);
  if (!hash.ok()) return hash.status();
  return PutWebUser(c, name, *hash, RoleName(role));
}

SignInResult SignIn(Connection& c, const std::string& name, const std::string& password,
                    std::int64_t now) {
  static const std::string kWrongText = "Wrong user name or password.";
  auto user = WebUserByName(c, name);
  if (!user.ok())
    return {SignInOutcome::kFailed, "The shop database failed: " + user.status().message()};
  if (!*user) {
    // The same work as for a real account, so that timing does not tell names apart.
    static const std::string dummy = HashPassword("not a password of anyone").value();
    VerifyPassword(dummy, password);
    return {SignInOutcome::kWrong, kWrongText};
  }
  const WebUserRow& u = **user;
  if (u.lockedUntil > now) {
    const std::int64_t minutes = (u.lockedUntil - now + 59) / 60;
    return {SignInOutcome::kLocked,
            "This account is locked after " + std::to_string(kFailuresBeforeLock) +
                " wrong passwords. Try again in " + std::to_string(minutes) + " minute" +
                (minutes == 1 ? "" : "s") + "."};
  }
  if (VerifyPassword(u.passwordHash, password)) {
    const auto role = ParseRole(u.role);
    if (u.disabled || !role)
      return {SignInOutcome::kWrong,
              u.disabled ? "This account is disabled. Ask the shop's owner to enable it."
                         : "This account has no role the back office knows; ask the shop's owner."};
    if (u.failures != 0 || u.lockedUntil != 0) {
      if (Status s = SetWebUserFailures(c, u.name, 0, 0); !s.ok())
        return {SignInOutcome::kFailed, "The shop database failed: " + s.message()};
    }
    return {SignInOutcome::kSignedIn, {}, *role};
  }
  // A lock that ran out starts the count again.
  const int failures = (u.lockedUntil != 0 ? 0 : u.failures) + 1;
  const bool lock = failures >= kFailuresBeforeLock;
  if (Status s = SetWebUserFailures(c, u.name, lock ? 0 : failures, lock ? now + kLockSeconds : 0);
      !s.ok())
    return {SignInOutcome::kFailed, "The shop database failed: " + s.message()};
  if (lock)
    return {SignInOutcome::kLocked, "Wrong password. This account is now locked for " +
                                        std::to_string(kLockSeconds / 60) + " minutes."};
  return {SignInOutcome::kWrong, kWrongText};
}

}  // namespace orvo::web
