// The rights of each role.
#include "web/roles.h"

namespace orvo::web {

// The owner's case leaves the switch for the final return. With no default label, a compiler can
// warn when a new role is not handled.
const char* RoleName(Role role) {
  switch (role) {
    case Role::kClerk:
      return "clerk";
    case Role::kManager:
      return "manager";
    case Role::kOwner:
      break;
  }
  return "owner";
}

// Comparing with RoleName keeps reading and writing of names in step. The match is exact, so
// "Owner" or an empty text gives nullopt. A new role must be added to this list as well.
std::optional<Role> ParseRole(std::string_view name) {
  for (Role r : {Role::kClerk, Role::kManager, Role::kOwner})
    if (name == RoleName(r)) return r;
  return std::nullopt;
}

const char* RoleCaption(Role role) {
  switch (role) {
    case Role::kClerk:
      return "Clerk";
    case Role::kManager:
      return "Manager";
    case Role::kOwner:
      break;
  }
  return "Owner";
}

// Rights are checked from widest to narrowest; kOwner leaves the switch and is left to the owner
// alone.
bool RoleHas(Role role, Right right) {
  switch (right) {
    case Right::kSignedIn:
    case Right::kTakePayments:
      return true;
    case Right::kManage:
      return role == Role::kManager || role == Role::kOwner;
    case Right::kOwner:
      break;
  }
  return role == Role::kOwner;
}

// RoleHas grants an owner everything and everyone the first two rights, so those cases have only
// the general sentence.
std::string RefusalText(Role role, Right right) {
  const std::string who = role == Role::kClerk ? "A clerk" : "A manager";
  switch (right) {
    case Right::kSignedIn:
    case Right::kTakePayments:
      break;
    case Right::kManage:
      return who +
             " may look up items, stock and customers and take payments, but not change "
             "them or see the reports. Nothing was changed.";
    case Right::kOwner:
      return who +
             " may not change back-office accounts, tills, operators' PINs or the shop's "
             "settings; only an owner may. Nothing was changed.";
  }
  return "Refused. Nothing was changed.";
}

}  // namespace orvo::web
