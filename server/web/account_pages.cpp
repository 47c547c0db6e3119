// Back-office accounts, for owners: made, given a role or a new password, disabled and removed.
// There is always at least one owner who can sign in.
#include <cctype>
#include <ctime>

#include "shop/web_user_store.h"
#include "web/accounts.h"
#include "web/web_context.h"

namespace orvo::web {
namespace {

// ParseRole reads the posted value back, so each option carries RoleName as its value and
// RoleCaption as the shown text. Captions go in without Escape and must be ready as HTML.
std::string RoleSelect(const std::string& name, Role selected) {
  std::string out = "<label>Role <select name=\"" + Escape(name) + "\">";
  for (Role r : {Role::kOwner, Role::kManager, Role::kClerk}) {
    out += "<option value=\"" + std::string(RoleName(r)) + "\"" +
           (r == selected ? " selected" : "") + ">" + RoleCaption(r) + "</option>";
  }
  return out + "</select></label>";
}

// Disabled is tested first, so an account both disabled and locked reads as Disabled. A lock that
// ends exactly at `now` already reads as Active.
std::string StateText(const WebUserRow& u, std::int64_t now) {
  if (u.disabled) return "Disabled";
  if (u.lockedUntil > now) return "Locked after wrong passwords";
  return "Active";
}

// The list page and the edit page both start with this text, inserted unescaped. It only explains
// the roles; the right a page asks for stands in its route.
constexpr char kRolesText[] =
    "<p class=\"muted\">An <b>owner</b> may do everything. A <b>manager</b> changes items, "
    "prices, stock and customers, takes payments and sees the reports, but not the back-office "
    "accounts, the tills, operators' PINs or the shop's settings. A <b>clerk</b> looks up items, "
    "stock and customers and takes payments, and changes nothing else.</p>";

// Shared by the add and edit forms. The inputs are not marked required, because the edit form
// takes two empty ones as keeping the present password, and browsers do not apply minlength to an
// empty input. The limits repeat those of CheckPassword, which decides once the form arrives.
std::string PasswordInputs() {
  return "<label>Password <input type=\"password\" name=\"password\" "
         "autocomplete=\"new-password\" minlength=\"8\" maxlength=\"256\"></label>"
         "<label>Password again <input type=\"password\" name=\"password2\" "
         "autocomplete=\"new-password\" minlength=\"8\" maxlength=\"256\"></label>";
}

// Draws the whole accounts page, for the plain GET and for refusals alike: `status` becomes the
// HTTP status and `typedName` refills the name input after a refused add. The caller must already
// hold c.dbMutex, as the accounts are read here and no lock is taken.
void ShowAccounts(WebContext& c, httplib::Response& res, const Session& s, const std::string& error,
                  const std::string& notice, int status, const std::string& typedName = {}) {
  Frame f = FrameFor(s, "Back-office accounts", "/accounts");
  f.error = error;
  f.notice = notice;
  auto users = AllWebUsers(c.db);
  // A failed read replaces the caller's error and leaves the table without rows; `users` may be
  // dereferenced only behind the same check.
  if (!users.ok()) f.error = "The shop database failed: " + users.status().message();
  const std::int64_t now = std::time(nullptr);
  std::string body = kRolesText;
  body +=
      "<div class=\"scroll\"><table class=\"stack\"><thead><tr><th>Name</th><th>Role</th>"
      "<th>State</th><th></th></tr></thead><tbody>";
  if (users.ok()) {
    for (const WebUserRow& u : *users) {
      const auto role = ParseRole(u.role);
      // In the link the name is encoded first as a query value, then escaped for the HTML
      // attribute. A role that ParseRole does not know is shown as stored, and escaped, since it
      // is then database text.
      body += "<tr><td data-label=\"Name\">" + Escape(u.name) + "</td><td data-label=\"Role\">" +
              (role ? RoleCaption(*role) : Escape(u.role)) + "</td><td data-label=\"State\">" +
              StateText(u, now) + "</td><td><a href=\"/accounts/edit?name=" +
              Escape(httplib::detail::encode_query_param(u.name)) + "\">Change</a></td></tr>";
    }
  }
  body += "</tbody></table></div>";
  body +=
      "<h2>New account</h2><form class=\"edit\" method=\"post\" action=\"/accounts/add\">" +
      CsrfField(s.csrf) +
      TextInput("name", "User name", typedName, "required maxlength=\"32\" autocomplete=\"off\"") +
      RoleSelect("role", Role::kClerk) + PasswordInputs() +
      "<button type=\"submit\">Add the account</button></form>";
  SendPage(res, Page(f, body), status);
}

// The problem with a typed password pair, or "".
std::string PasswordProblem(const std::string& password, const std::string& again) {
  // CheckPassword's messages start in lower case and have no full stop, so "the password must have
  // at least 8 characters" becomes "The password must have at least 8 characters." The cast keeps
  // toupper within the range it accepts.
  if (Status st = CheckPassword(password); !st.ok()) {
    std::string text = st.message();
    text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    return text + ".";
  }
  if (password != again) return "The two passwords differ.";
  return {};
}

// Whether, with `name` changed to (role, disabled) or removed, an owner who can sign in stays.
Result<bool> AnOwnerStays(Connection& db, const std::string& name, const std::string& role,
                          bool disabled) {
  // Each account is judged by its stored role and flag, except `name`, which is judged by the
  // values passed in. With one owner enabled and a second disabled, disabling the first fails the
  // test for both, so the answer is false. Callers ask before they write and hold c.dbMutex
  // through the commit, so no other handler that takes it changes the accounts in between.
  auto users = AllWebUsers(db);
  if (!users.ok()) return users.status();
  for (const WebUserRow& u : *users) {
    const bool owner =
        u.name == name ? role == "owner" && !disabled : u.role == "owner" && !u.disabled;
    if (owner) return true;
  }
  return false;
}

// GET /accounts
void GetAccounts(WebContext& c, const httplib::Request& req, httplib::Response& res,
                 const Session& s) {
  std::lock_guard lock(c.dbMutex);
  // The value only picks one of the fixed texts and is not shown itself. The redirects after an
  // add or a removal set it, and because they end in a GET, a reload does not post the form again.
  const std::string done = Param(req, "done");
  ShowAccounts(c, res, s, "",
               done == "added"     ? "The account was added."
               : done == "removed" ? "The account was removed; its entries in the change log stay."
                                   : "",
               200);
}

// POST /accounts/add
void PostAccountsAdd(WebContext& c, const httplib::Request& req, httplib::Response& res,
                     const Session& s) {
  std::lock_guard lock(c.dbMutex);
  const std::string name = Param(req, "name");
  const auto role = ParseRole(Param(req, "role"));
  // The first problem found is the one reported. `role` is dereferenced further down only when
  // `why` is still empty, which means that it was parsed.
  std::string why;
  if (Status st = CheckUserName(name); !st.ok())
    why = "A user name is 1 to 32 letters, digits, '.', '-', '_' or '@'.";
  else if (!role)
    why = "Choose the account's role.";
  else
    why = PasswordProblem(Param(req, "password"), Param(req, "password2"));
  if (why.empty()) {
    auto existing = WebUserByName(c.db, name);
    if (!existing.ok())
      why = "The shop database failed: " + existing.status().message();
    else if (existing->has_value())
      why = "There is already an account \"" + name + "\".";
  }
  if (!why.empty()) return ShowAccounts(c, res, s, why + " Nothing was saved.", "", 422, name);
  // Each step runs only if those before it succeeded. A failure skips the commit and the
  // Transaction's destructor rolls back, so an account whose log entry fails is not kept.
  Transaction txn(c.db.db());
  Status st = txn.begin();
  if (st.ok()) st = AddWebUser(c.db, name, Param(req, "password"), *role);
  if (st.ok())
    st = c.logChange(s, "added back-office account \"" + name + "\" (" + RoleName(*role) + ")");
  if (st.ok()) st = txn.commit();
  if (!st.ok()) return ShowAccounts(c, res, s, st.message() + " Nothing was saved.", "", 422, name);
  Redirect(res, "/accounts?done=added");
}

// Shows the account as `u` holds it, so after a refused save the form is back at the stored role
// and state, not the typed ones. The name travels in a hidden field, because saving and removing
// look the account up by it.
void ShowAccountEdit(WebContext& c, httplib::Response& res, const Session& s, const WebUserRow& u,
                     const std::string& error, const std::string& notice, int status) {
  (void)c;
  Frame f = FrameFor(s, "Account " + u.name, "/accounts");
  f.error = error;
  f.notice = notice;
  // A stored role that ParseRole does not know preselects the clerk, and saving the form then
  // stores that role.
  const Role role = ParseRole(u.role).value_or(Role::kClerk);
  std::string body = kRolesText;
  body += "<form class=\"edit\" method=\"post\" action=\"/accounts/save\">" + CsrfField(s.csrf) +
          Hidden("name", u.name) + RoleSelect("role", role) +
          "<label class=\"check\"><input type=\"checkbox\" name=\"disabled\" value=\"1\"" +
          (u.disabled ? " checked" : "") +
          "> Disabled: the account is kept but may not sign in</label>"
          "<p class=\"muted\">A new password, or leave both empty to keep the present one.</p>" +
          PasswordInputs() + "<button type=\"submit\">Save</button></form>";
  body +=
      "<h2>Remove the account</h2><form class=\"edit\" method=\"post\" "
      "action=\"/accounts/remove\">" +
      CsrfField(s.csrf) + Hidden("name", u.name) +
      "<p>Removing the account ends its sessions at once; its entries in the change log "
      "stay under its name.</p><label class=\"check\"><input type=\"checkbox\" "
      "name=\"confirm\" value=\"yes\" required> Yes, remove \"" +
      Escape(u.name) +
      "\"</label><button type=\"submit\" class=\"danger\">Remove</button></form>"
      "<p><a href=\"/accounts\">Back to the accounts</a></p>";
  SendPage(res, Page(f, body), status);
}

// The named account, or the accounts page with why not.
std::optional<WebUserRow> FindAccount(WebContext& c, httplib::Response& res, const Session& s,
                                      const std::string& name) {
  // When nullopt is returned the response is already written, with 500 for a failed read and 404
  // for an unknown name, so the caller must return without sending more. The last line takes off
  // the Result first and the optional second, both tested by then.
  auto u = WebUserByName(c.db, name);
  if (!u.ok()) {
    ShowAccounts(c, res, s, "The shop database failed: " + u.status().message(), "", 500);
    return std::nullopt;
  }
  if (!u->has_value()) {
    ShowAccounts(c, res, s, "There is no account \"" + name + "\". Nothing was changed.", "", 404);
    return std::nullopt;
  }
  return **u;
}

// GET /accounts/edit?name=
void GetAccountsEdit(WebContext& c, const httplib::Request& req, httplib::Response& res,
                     const Session& s) {
  std::lock_guard lock(c.dbMutex);
  auto u = FindAccount(c, res, s, Param(req, "name"));
  if (!u) return;
  ShowAccountEdit(c, res, s, *u, "", Param(req, "saved").empty() ? "" : "Saved.", 200);
}

// POST /accounts/save
void PostAccountsSave(WebContext& c, const httplib::Request& req, httplib::Response& res,
                      const Session& s) {
  std::lock_guard lock(c.dbMutex);
  auto u = FindAccount(c, res, s, Param(req, "name"));
  if (!u) return;
  const auto role = ParseRole(Param(req, "role"));
  // Browsers leave an unticked checkbox out of the form, so a missing value means enabled.
  const bool disabled = Param(req, "disabled") == "1";
  const std::string password = Param(req, "password");
  std::string why;
  if (!role) why = "Choose the account's role.";
  // Either input alone asks for a change: a password typed only into the second one is refused as
  // too short, not ignored.
  if (why.empty() && (!password.empty() || !Param(req, "password2").empty()))
    why = PasswordProblem(password, Param(req, "password2"));
  if (why.empty()) {
    auto stays = AnOwnerStays(c.db, u->name, RoleName(*role), disabled);
    if (!stays.ok())
      why = "The shop database failed: " + stays.status().message();
    else if (!*stays)
      why = "There must stay at least one owner who can sign in.";
  }
  if (!why.empty()) return ShowAccountEdit(c, res, s, *u, why + " Nothing was saved.", "", 422);
  // Built by comparing the stored row with the request. Only disabling an account adds ",
  // disabled" and nothing else; of a new password only the fact is logged.
  std::string what = "changed back-office account \"" + u->name + "\"";
  if (u->role != RoleName(*role)) what += ", role " + std::string(RoleName(*role));
  if (u->disabled != disabled) what += disabled ? ", disabled" : ", enabled";
  if (!password.empty()) what += ", new password";
  Transaction txn(c.db.db());
  Status st = txn.begin();
  // Only what differs is written. A new password goes through AddWebUser, which checks and hashes
  // it again before storing it.
  if (st.ok() && u->role != RoleName(*role)) st = SetWebUserRole(c.db, u->name, RoleName(*role));
  if (st.ok() && u->disabled != disabled) st = SetWebUserDisabled(c.db, u->name, disabled);
  if (st.ok() && !password.empty()) st = AddWebUser(c.db, u->name, password);
  if (st.ok()) st = c.logChange(s, what);
  if (st.ok()) st = txn.commit();
  if (!st.ok())
    return ShowAccountEdit(c, res, s, *u, st.message() + " Nothing was saved.", "", 422);
  // Its sessions carry the old role: they end (the owner's own stays when only its password
  // changed).
  const bool ownPasswordOnly =
      u->name == s.user && u->role == RoleName(*role) && u->disabled == disabled;
  // Done after the commit, so a failed save ends no session. When owners change their own role or
  // disable themselves, the session in use ends too, hence the redirect to the sign-in page.
  c.sessions.removeUser(u->name, ownPasswordOnly ? s.token : std::string());
  if (u->name == s.user && !ownPasswordOnly) return Redirect(res, "/signin");
  Redirect(res, "/accounts/edit?name=" + httplib::detail::encode_query_param(u->name) + "&saved=1");
}

// POST /accounts/remove
void PostAccountsRemove(WebContext& c, const httplib::Request& req, httplib::Response& res,
                        const Session& s) {
  std::lock_guard lock(c.dbMutex);
  auto u = FindAccount(c, res, s, Param(req, "name"));
  if (!u) return;
  // The form's `required` is enforced by the browser alone, so the tick is tested again here.
  if (Param(req, "confirm") != "yes")
    return ShowAccountEdit(c, res, s, *u, "Tick \"Yes, remove\" to confirm. Nothing was removed.",
                           "", 422);
  // An empty role and the disabled flag make this account count as no owner, which is what
  // removing it amounts to.
  auto stays = AnOwnerStays(c.db, u->name, "", true);
  if (!stays.ok() || !*stays)
    return ShowAccountEdit(c, res, s, *u,
                           stays.ok() ? "There must stay at least one owner who can sign in. "
                                        "Nothing was removed."
                                      : "The shop database failed: " + stays.status().message(),
                           "", 422);
  Transaction txn(c.db.db());
  Status st = txn.begin();
  if (st.ok()) {
    // Only a failure matters here; the returned value is not looked at.
    auto removed = RemoveWebUser(c.db, u->name);
    if (!removed.ok()) st = removed.status();
  }
  if (st.ok()) st = c.logChange(s, "removed back-office account \"" + u->name + "\"");
  if (st.ok()) st = txn.commit();
  if (!st.ok())
    return ShowAccountEdit(c, res, s, *u, st.message() + " Nothing was removed.", "", 422);
  // Sessions are kept in `c.sessions`, outside the transaction, so they are ended only once the
  // removal is committed.
  c.sessions.removeUser(u->name);
  if (u->name == s.user) return Redirect(res, "/signin");
  Redirect(res, "/accounts?done=removed");
}

}  // namespace

// The handlers above are local to this file and reached through this table. It is built at the
// first call and lives as long as the program, so the reference stays valid.
const std::vector<Route>& AccountRoutes() {
  static const std::vector<Route> routes = {
      {Method::kGet, "/accounts", &GetAccounts, Right::kOwner},
      {Method::kPost, "/accounts/add", &PostAccountsAdd, Right::kOwner},
      {Method::kGet, "/accounts/edit", &GetAccountsEdit, Right::kOwner},
      {Method::kPost, "/accounts/save", &PostAccountsSave, Right::kOwner},
      {Method::kPost, "/accounts/remove", &PostAccountsRemove, Right::kOwner},
  };
  return routes;
}

}  // namespace orvo::web
