// Back-office roles and the rights each route asks for. An owner may do everything; a manager
// runs the shop's goods, customers and reports; a clerk looks things up and takes payments.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvo::web {

enum class Role : std::uint8_t { kClerk, kManager, kOwner };

// What a route asks of the request's session before its handler runs.
enum class Right : std::uint8_t {
  kSignedIn,      // any signed-in web user: look up items, stock and customers
  kTakePayments,  // take a customer's payment on account (clerks too)
  kManage,        // change items, prices, stock and customers; reports and the change log
  kOwner,         // back-office accounts, tills, operators' PINs, shop settings
};

// "owner", "manager", "clerk": the names the database, the forms and the command line use.
const char* RoleName(Role role);
std::optional<Role> ParseRole(std::string_view name);
// The role's caption on the pages.
const char* RoleCaption(Role role);
bool RoleHas(Role role, Right right);
// Why a role is refused a right, for the page ("A clerk may not ...").
std::string RefusalText(Role role, Right right);

}  // namespace orvo::web
