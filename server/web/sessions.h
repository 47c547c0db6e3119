// Signed-in sessions, kept in memory: a random token in the cookie, a CSRF token per session,
// and an idle timeout. A restart of the server signs everyone out.
#pragma once

#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace orvo::web {

struct Session {
  std::string token;  // the cookie value
  std::string user;
  std::string csrf;  // every form of the session carries it
  // The account's password hash when the session began: a new password (or the account's
  // removal) ends every session begun before it.
  std::string credential;
};

class SessionTable {
 public:
  using Clock = std::chrono::steady_clock;
  explicit SessionTable(std::chrono::seconds idle = std::chrono::minutes(30)) : idle_(idle) {}

  Session create(const std::string& user, const std::string& credential = {});
  // The session of a cookie value while it has not been idle too long (the use renews it).
  std::optional<Session> find(const std::string& token);
  void remove(const std::string& token);

 private:
  struct Entry {
    Session session;
    Clock::time_point lastUse;
  };
  std::chrono::seconds idle_;
  std::mutex mu_;
  std::map<std::string, Entry> sessions_;
};

// 32 random bytes as hex.
std::string RandomToken();
// Compares two tokens in time independent of where they differ.
bool SameToken(const std::string& a, const std::string& b);

}  // namespace orvo::web
