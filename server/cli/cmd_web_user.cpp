// web-user: back-office accounts, with passwords never on the command line.
#include <ctime>
#include <iostream>

#include "cli/commands.h"
#include "cli/pin_input.h"
#include "shop/web_user_store.h"
#include "store/connection.h"
#include "web/accounts.h"

namespace orvo {

// Adds, removes and lists back-office accounts in the shop database, each command opening its own
// connection. Adding and removing check the name before the database is touched. Exit code 2 marks
// input that was refused and 1 a failure of the database or a name not found, with the reason on
// standard error.
int CmdWebUserAdd(const std::string& db, const std::string& name) {
  if (Status s = web::CheckUserName(name); !s.ok()) {
    std::cerr << "orvo-server: " << s.message() << "\n";
    return 2;
  }
  auto c = Connection::open(db, SqliteDb::Mode::kReadWrite);
  if (!c.ok()) {
    std::cerr << "orvo-server: " << c.status().message() << "\n";
    return 1;
  }
  // Asked for only once the name is accepted and the database is open, so nobody types a password
  // for a command that would have failed anyway.
  auto password = ReadPin("Password for " + name + ": ");
  if (!password.ok()) {
    std::cerr << "orvo-server: no password given; nothing was changed\n";
    return 2;
  }
  // Must be looked up before AddWebUser, after which the user exists in both cases. A failed
  // lookup counts as a new user; this affects only the wording of the success message.
  const bool existed = [&] {
    auto u = WebUserByName(*c, name);
    return u.ok() && u->has_value();
  }();
  if (Status s = web::AddWebUser(*c, name, *password); !s.ok()) {
    std::cerr << "orvo-server: " << s.message() << "; nothing was changed\n";
    // A kInvalid status is refused input and gives 2, like a bad name; other failures give 1.
    return s.code() == Status::Code::kInvalid ? 2 : 1;
  }
  std::cout << "orvo-server: back-office user \"" << name << "\" "
            << (existed ? "has a new password (its signed-in sessions end)" : "added") << "\n";
  return 0;
}

int CmdWebUserRemove(const std::string& db, const std::string& name) {
  if (Status s = web::CheckUserName(name); !s.ok()) {
    std::cerr << "orvo-server: " << s.message() << "\n";
    return 2;
  }
  auto c = Connection::open(db, SqliteDb::Mode::kReadWrite);
  if (!c.ok()) {
    std::cerr << "orvo-server: " << c.status().message() << "\n";
    return 1;
  }
  auto removed = RemoveWebUser(*c, name);
  if (!removed.ok()) {
    std::cerr << "orvo-server: " << removed.status().message() << "; nothing was changed\n";
    return 1;
  }
  // An ok result holding false means no such user was there to remove, which is reported as a
  // failure so that scripts notice a mistyped name.
  if (!*removed) {
    std::cerr << "orvo-server: no back-office user \"" << name << "\"; nothing was changed\n";
    return 1;
  }
  std::cout << "orvo-server: back-office user \"" << name
            << "\" removed (signed-in sessions of it end at their next request)\n";
  return 0;
}

int CmdWebUsers(const std::string& db) {
  auto c = Connection::open(db, SqliteDb::Mode::kReadWrite);
  if (!c.ok()) {
    std::cerr << "orvo-server: " << c.status().message() << "\n";
    return 1;
  }
  auto users = AllWebUsers(*c);
  if (!users.ok()) {
    std::cerr << "orvo-server: " << users.status().message() << "\n";
    return 1;
  }
  // Read once, so all rows are compared with the same moment. A lock ends at its time: with
  // lockedUntil equal to now the user is no longer shown as locked.
  const std::int64_t now = std::time(nullptr);
  for (const WebUserRow& u : *users)
    std::cout << u.name << (u.lockedUntil > now ? "  (locked)" : "") << "\n";
  if (users->empty()) std::cout << "no back-office users (add one: web-user add NAME)\n";
  return 0;
}

}  // namespace orvo
