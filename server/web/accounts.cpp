// Password hashing and the sign-in rule.
#include "web/accounts.h"

#include <sodium.h>

#include <cctype>

#include "shop/web_user_store.h"

namespace orvo::web {

Status CheckUserName(const std::string& name) {
  // Once false, `ok` stays false. The size is tested apart from the loop, since an empty name
  // would pass it; 32 bytes pass and 33 do not. The cast is needed because isalnum is undefined
  // for negative values.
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

// Both bounds are inclusive: 8 and 256 pass.
Status CheckPassword(const std::string& password) {
  if (password.size() < 8) return Status::Invalid("the password must have at least 8 characters");
  if (password.size() > 256) return Status::Invalid("the password is longer than 256 characters");
  return Status::Ok();
}

Result<std::string> HashPassword(const std::string& password) {
  // sodium_init may be called repeatedly: it returns 1 when already started, and only a negative
  // value is a failure.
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
  // A stored hash must fit in crypto_pwhash_STRBYTES with its closing zero; anything longer or
  // empty counts as a wrong password.
  if (sodium_init() < 0 || hash.empty() || hash.size() >= crypto_pwhash_STRBYTES) return false;
  return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

// The cheap checks come before the costly hash, and only the hash is stored.
Status AddWebUser(Connection& c, const std::string& name, const std::string& password) {
  if (Status s = CheckUserName(name); !s.ok()) return s;
  if (Status s = CheckPassword(password); !s.ok()) return s;
  auto hash = HashPassword(password);
  if (!hash.ok()) return hash.status();
  return PutWebUser(c, name, *hash);
}

// Failures are counted per pair of name and address, so a lock at one address leaves the same name
// usable from another. While it lasts, even the right password is refused, before any lookup or
// hashing. `mu_` guards only the map and is not held during either.
SignInResult SignInGate::signIn(const std::string& name, const std::string& address,
                                const std::string& password, std::int64_t now,
                                const PasswordHashOf& hashOf) {
  static const std::string kWrongText = "Wrong user name or password.";
  const auto key = std::make_pair(name, address);
  {
    std::lock_guard lock(mu_);
    auto it = failures_.find(key);
    if (it != failures_.end() && it->second.lockedUntil > now) {
      // Rounds up to whole minutes: 61 seconds left give 120 / 60 = 2, and 1 second gives 60 / 60
      // = 1.
      const std::int64_t minutes = (it->second.lockedUntil - now + 59) / 60;
      return {SignInOutcome::kLocked,
              "Too many wrong passwords from this address: it is locked "
              "for this name. Try again in " +
                  std::to_string(minutes) + " minute" + (minutes == 1 ? "" : "s") + "."};
    }
  }
  auto stored = hashOf();
  if (!stored.ok())
    return {SignInOutcome::kFailed, "The shop database failed: " + stored.status().message()};
  // The same work for a name nobody has, so that timing does not tell names apart.
  static const std::string dummy = HashPassword("not a password of anyone").value();
  bool right = false;
  {
    hashes_.acquire();
    // VerifyPassword must stay the first operand, or && would skip the hashing for an unknown
    // name.
    right = VerifyPassword(stored->has_value() ? **stored : dummy, password) && stored->has_value();
    hashes_.release();
  }
  std::lock_guard lock(mu_);
  if (right) {
    failures_.erase(key);
    return {SignInOutcome::kSignedIn, {}};
  }
  // A stranger's many names and addresses: what has run out is forgotten.
  if (failures_.size() > 10000) {
    for (auto it = failures_.begin(); it != failures_.end();)
      it = it->second.lockedUntil <= now && now - it->second.last > kLockSeconds
               ? failures_.erase(it)
               : std::next(it);
  }
  Failures& f = failures_[key];
  if (f.lockedUntil != 0 || now - f.last > kLockSeconds) f = {};  // a lock or a run ran out
  f.last = now;
  // The failure that reaches the limit sets the lock but is itself still answered as a wrong
  // password.
  if (++f.count >= kFailuresBeforeLock) f.lockedUntil = now + kLockSeconds;
  return {SignInOutcome::kWrong, kWrongText};
}

}  // namespace orvo::web
