// web-user: back-office accounts, with passwords never on the command line.
#include <CLI/CLI.hpp>
#include <ctime>
#include <iostream>

#include "cli/commands.h"
#include "cli/pin_input.h"
#include "shop/web_user_store.h"
#include "store/connection.h"
#include "web/accounts.h"

namespace orvo {
namespace {

int Fail(const std::string& text, int rc) {
  std::cerr << "orvo-server: " << text << "\n";
  return rc;
}

// The named account's connection, or the exit code of why not.
Result<Connection> OpenFor(const std::string& db, const std::string& name, bool mustExist) {
  if (Status s = web::CheckUserName(name); !s.ok()) return s;
  auto c = Connection::open(db, SqliteDb::Mode::kReadWrite);
  if (!c.ok()) return c.status();
  if (mustExist) {
    auto u = WebUserByName(*c, name);
    if (!u.ok()) return u.status();
    if (!u->has_value()) return Status::NotFound("there is no back-office user \"" + name + "\"");
  }
  return c;
}

int ExitCode(const Status& s) {
  return s.code() == Status::Code::kInvalid || s.code() == Status::Code::kNotFound ? 2 : 1;
}

}  // namespace

int CmdWebUserAdd(const std::string& db, const std::string& name, const std::string& roleName) {
  const auto role = web::ParseRole(roleName);
  if (!role) return Fail("the role is owner, manager or clerk", 2);
  auto c = OpenFor(db, name, false);
  if (!c.ok()) return Fail(c.status().message(), ExitCode(c.status()));
  auto password = ReadPin("Password for " + name + ": ");
  if (!password.ok()) return Fail("no password given; nothing was changed", 2);
  const bool existed = [&] {
    auto u = WebUserByName(*c, name);
    return u.ok() && u->has_value();
  }();
  if (Status s = web::AddWebUser(*c, name, *password, *role); !s.ok())
    return Fail(s.message() + "; nothing was changed", ExitCode(s));
  std::cout << "orvo-server: back-office user \"" << name << "\" "
            << (existed ? "has a new password (its role is unchanged)"
                        : std::string("added as ") + web::RoleName(*role))
            << "\n";
  return 0;
}

int CmdWebUserSet(const std::string& db, const std::string& name, const std::string& roleName,
                  bool disable, bool enable) {
  if (disable && enable) return Fail("--disable and --enable together; nothing was changed", 2);
  std::optional<web::Role> role;
  if (!roleName.empty() && !(role = web::ParseRole(roleName)))
    return Fail("the role is owner, manager or clerk", 2);
  if (!role && !disable && !enable)
    return Fail("nothing to change: give --role, --disable or --enable", 2);
  auto c = OpenFor(db, name, true);
  if (!c.ok()) return Fail(c.status().message(), ExitCode(c.status()));
  Transaction txn(c->db());
  Status s = txn.begin();
  if (s.ok() && role) s = SetWebUserRole(*c, name, web::RoleName(*role));
  if (s.ok() && (disable || enable)) s = SetWebUserDisabled(*c, name, disable);
  if (s.ok()) s = txn.commit();
  if (!s.ok()) return Fail(s.message() + "; nothing was changed", 1);
  std::cout << "orvo-server: back-office user \"" << name << "\" changed"
            << (role ? std::string(": ") + web::RoleName(*role) : std::string())
            << (disable  ? ", disabled"
                : enable ? ", enabled"
                         : "")
            << "\n";
  return 0;
}

int CmdWebUserRemove(const std::string& db, const std::string& name) {
  auto c = OpenFor(db, name, true);
  if (!c.ok()) return Fail(c.status().message(), ExitCode(c.status()));
  auto removed = RemoveWebUser(*c, name);
  if (!removed.ok()) return Fail(removed.status().message() + "; nothing was changed", 1);
  std::cout << "orvo-server: back-office user \"" << name
            << "\" removed (signed-in sessions of it end at their next request)\n";
  return 0;
}

int CmdWebUsers(const std::string& db) {
  auto c = Connection::open(db, SqliteDb::Mode::kReadWrite);
  if (!c.ok()) return Fail(c.status().message(), 1);
  auto users = AllWebUsers(*c);
  if (!users.ok()) return Fail(users.status().message(), 1);
  const std::int64_t now = std::time(nullptr);
  for (const WebUserRow& u : *users) {
    std::cout << u.name << "  " << u.role << (u.disabled ? "  (disabled)" : "")
              << (u.lockedUntil > now ? "  (locked)" : "") << "\n";
  }
  if (users->empty()) std::cout << "no back-office users (add one: web-user add NAME)\n";
  return 0;
}

void AddWebUserCommands(CLI::App& app, std::string& db, int& rc) {
  struct Args {
    std::string name, role = "owner", newRole;
    bool disable = false, enable = false;
  };
  static Args a;
  const auto dbOption = [&db](CLI::App* cmd) {
    cmd->add_option("--db", db, "shop database file, or a postgresql:// address")
        ->capture_default_str();
  };
  auto* users = app.add_subcommand(
      "web-user", "back-office accounts: web-user [add|set|remove] NAME (alone: list them)");
  users->require_subcommand(0, 1);
  dbOption(users);
  auto* add = users->add_subcommand(
      "add", "add a back-office user or give one a new password (read from standard input)");
  dbOption(add);
  add->add_option("name", a.name, "user name")->required();
  add->add_option("--role", a.role, "owner, manager or clerk (a new user's)")
      ->capture_default_str();
  add->callback([&db, &rc] { rc = CmdWebUserAdd(db, a.name, a.role); });
  auto* set =
      users->add_subcommand("set", "give a back-office user a role, or disable or enable it");
  dbOption(set);
  set->add_option("name", a.name, "user name")->required();
  set->add_option("--role", a.newRole, "owner, manager or clerk");
  set->add_flag("--disable", a.disable, "keep the account but refuse its sign-in");
  set->add_flag("--enable", a.enable, "let a disabled account sign in again");
  set->callback([&db, &rc] { rc = CmdWebUserSet(db, a.name, a.newRole, a.disable, a.enable); });
  auto* remove = users->add_subcommand("remove", "remove a back-office user");
  dbOption(remove);
  remove->add_option("name", a.name, "user name")->required();
  remove->callback([&db, &rc] { rc = CmdWebUserRemove(db, a.name); });
  users->callback([&db, &rc, users] {
    if (users->get_subcommands().empty()) rc = CmdWebUsers(db);
  });
}

}  // namespace orvo
