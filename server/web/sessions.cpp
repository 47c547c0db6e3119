// Session table and tokens.
#include "web/sessions.h"

#include <sodium.h>

namespace orvo::web {

// Issues random tokens and keeps signed-in sessions in a map keyed by token, guarded by one mutex.
// Sessions idle too long are dropped when they are looked up, or swept out when another one is
// created.
std::string RandomToken() {
  unsigned char bytes[32];
  randombytes_buf(bytes, sizeof bytes);
  char hex[sizeof bytes * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, bytes, sizeof bytes);
  return hex;
}

bool SameToken(const std::string& a, const std::string& b) {
  // sodium_memcmp reads the same length from both sides, so sizes are compared first. Two empty
  // tokens never match.
  return a.size() == b.size() && !a.empty() && sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

Session SessionTable::create(const std::string& user, const std::string& credential) {
  Session s{RandomToken(), user, RandomToken(), credential};
  std::lock_guard lock(mu_);
  const auto now = Clock::now();
  for (auto it = sessions_.begin(); it != sessions_.end();) {
    it = now - it->second.lastUse > idle_ ? sessions_.erase(it) : std::next(it);
  }
  sessions_[s.token] = {s, now};
  return s;
}

std::optional<Session> SessionTable::find(const std::string& token) {
  if (token.empty()) return std::nullopt;
  std::lock_guard lock(mu_);
  auto it = sessions_.find(token);
  if (it == sessions_.end()) return std::nullopt;
  const auto now = Clock::now();
  if (now - it->second.lastUse > idle_) {
    sessions_.erase(it);
    return std::nullopt;
  }
  // Renewing the time here makes the timeout count from the last use, not from sign-in.
  it->second.lastUse = now;
  return it->second.session;
}

void SessionTable::remove(const std::string& token) {
  std::lock_guard lock(mu_);
  sessions_.erase(token);
}

}  // namespace orvo::web
