// Operators, shop settings and tills.
#include "service/parameter_settings.h"
#include "shop/operator_store.h"
#include "shop/settings_store.h"
#include "shop/till_sales.h"
#include "shop/till_store.h"
#include "web/setting_values.h"
#include "web/views.h"
#include "web/web_context.h"

namespace orvo::web {
namespace {

// Handles the back-office requests for operators, shop settings and tills: a GET handler fills a
// view struct and sends the rendered page, a POST handler checks the form, writes and redirects to
// a GET page whose query string picks the notice. The POST handlers hold the database lock from
// the first read to the commit, and put a change and its log entry in one transaction. A refused
// operator or settings form comes back with what was typed, PINs excepted. The route tables at the
// end of each section tie a path to its handler and the right it needs.
int ParseOperatorNumber(const std::string& text) {
  // Zero stands for "no usable number", so callers need no separate error: empty text, "100" and
  // "7a" give 0, while "07" gives 7. The two-character limit also keeps the result within 0 to 99.
  if (text.empty() || text.size() > 2) return 0;
  int n = 0;
  for (char ch : text) {
    if (ch < '0' || ch > '9') return 0;
    n = n * 10 + (ch - '0');
  }
  return n;
}

// Declared ahead because ShowOperators calls it before its definition below.
std::map<std::string, std::string> StoredSettings(Connection& db, Status& st);

void ShowOperators(WebContext& c, httplib::Response& res, const Session& s, OperatorsView v,
                   const std::string& error, const std::string& notice, int status) {
  Frame f = FrameFor(s, "Operators", "/operators");
  f.error = error;
  f.notice = notice;
  auto ops = AllOperators(c.db, c.vault);
  // A failed read replaces the caller's error text and leaves the table empty.
  if (!ops.ok())
    f.error = "The shop database failed: " + ops.status().message();
  else
    v.operators = *ops;
  // Whether a PIN exists is noted before the PIN is wiped; the other way round, every operator
  // would be listed as having none.
  for (OperatorRow& op : v.operators) {
    if (op.pin.empty()) v.withoutPin.insert(op.number);
    op.pin.clear();
  }
  // GetOperators and PostOperatorsRemove copy a whole stored row into editing, PIN included, so it
  // has to be wiped separately from the list.
  v.editing.pin.clear();
  Status settingsStatus;
  v.settings = StoredSettings(c.db, settingsStatus);
  v.mayChange = RoleHas(s.role, Right::kOwner);
  SendPage(res, Page(f, RenderOperators(v, s.csrf)), status);
}

// Walks the known settings rather than the stored rows, so on success each known name has a value
// and a stored name without an entry is dropped. On failure the map is empty and st holds the
// error; check st before looking names up with at().
std::map<std::string, std::string> StoredSettings(Connection& db, Status& st) {
  std::map<std::string, std::string> values;
  auto stored = AllSettings(db);
  if (!stored.ok()) {
    st = stored.status();
    return values;
  }
  for (const SettingEntry& setting : SettingEntries()) {
    auto it = stored->find(setting.name);
    values[setting.name] = it == stored->end() ? setting.defaultValue : it->second;
  }
  return values;
}

}  // namespace

namespace {

// GET /operators
void GetOperators(WebContext& c, const httplib::Request& req, httplib::Response& res,
                  const Session& s) {
  // Held until the handler returns, because ShowOperators reads the same connection again.
  std::lock_guard lock(c.dbMutex);
  OperatorsView v;
  const int n = ParseOperatorNumber(Param(req, "number"));
  if (auto ops = AllOperators(c.db, c.vault); ops.ok())
    for (const OperatorRow& op : *ops)
      if (op.number == n) {
        // Carries the stored PIN for the moment; ShowOperators clears it.
        v.editing = op;
        v.editingExists = true;
      }
  // A number nobody has is kept to prefill the form for adding an operator; 0 is rendered as an
  // empty field.
  if (!v.editingExists) v.editing.number = n;
  // The query parameters come from the redirects of the POST handlers. The first one present wins,
  // in the order removed, permissions, saved.
  ShowOperators(c, res, s, v, "",
                !Param(req, "removed").empty()
                    ? "Operator " + Param(req, "removed") +
                          " was removed; the sales made under that number keep it."
                : !Param(req, "permissions").empty()
                    ? "Saved. The tills apply the permissions at their next Parameters fetch "
                      "(start-up or Server dialog)."
                : Param(req, "saved").empty() ? ""
                                              : "Saved. The tills see it at their next "
                                                "Parameters fetch (start-up or Server dialog).",
                200);
}

// POST /operators/save
void PostOperatorsSave(WebContext& c, const httplib::Request& req, httplib::Response& res,
                       const Session& s) {
  // Covers the lookup as well as the write, so the row found as existing is still the current one
  // when it is replaced.
  std::lock_guard lock(c.dbMutex);
  OperatorsView v;
  OperatorRow op;
  op.number = ParseOperatorNumber(Param(req, "number"));
  op.name = Param(req, "name");
  op.hidden = Param(req, "hidden") == "1";
  const std::string pin = Param(req, "pin");
  const bool clearPin = Param(req, "clear_pin") == "1";
  // Copied before op gets a PIN, so a refused form returns the typed number, name and list choice
  // but not the PIN.
  v.editing = op;
  std::string why;
  // Its presence decides between adding and changing, and it supplies the PIN to keep and the old
  // values for the log.
  std::optional<OperatorRow> existing;
  auto ops = AllOperators(c.db, c.vault);
  if (!ops.ok())
    why = "The shop database failed: " + ops.status().message();
  else
    for (const OperatorRow& o : *ops)
      if (o.number == op.number) existing = o;
  v.editingExists = existing.has_value();
  // Gives no value when a character has no Windows-1252 form. The length is checked on the result,
  // where a character is one byte: "é" counts as 1 here but takes 2 bytes in UTF-8.
  auto ansi = Utf8ToCp1252Strict(op.name);
  // A failed read keeps its own message and skips the checks below, since existing says nothing
  // then.
  if (!why.empty()) {
  } else if (op.number < 1 || op.number > 99) {
    why = "The operator number must be 1 to 99.";
  } else if (op.name.empty() || !ansi || ansi->size() > 29 ||
             !ControlCharacterProblem(op.name).empty()) {
    why =
        "The name must be 1 to 29 characters the tills can show (Windows-1252, no "
        "control characters).";
  } else if (pin.empty() && !existing) {
    // This also refuses a new operator sent with the clear box ticked. Past this point an empty
    // PIN field implies that existing is set, which the choice of op.pin below depends on.
    why = "A new operator needs a PIN of one to nine digits.";
  } else if (clearPin && !pin.empty()) {
    why = "Either type a new PIN or clear it, not both.";
  } else if (!pin.empty() &&
             (pin.size() > 9 || pin.find_first_not_of("0123456789") != std::string::npos)) {
    why = "The PIN must be one to nine digits.";
  }
  if (!why.empty()) return ShowOperators(c, res, s, v, why + " Nothing was saved.", "", 422);
  // Three cases: the clear box stores an empty PIN, an empty field keeps the stored one, and typed
  // digits replace it. Dereferencing existing relies on the check above that a new operator has a
  // PIN.
  op.pin = clearPin ? std::string() : pin.empty() ? existing->pin : pin;
  // The log text compares against the row read before the write. Renaming operator 7 and typing a
  // PIN gives: changed operator 7 "Ann" (was "Anne"), new PIN. The digits themselves stay out of
  // the log.
  std::string what = (existing ? "changed operator " : "added operator ") +
                     std::to_string(op.number) + " \"" + op.name + "\"";
  if (existing && existing->name != op.name) what += " (was \"" + existing->name + "\")";
  if (!pin.empty()) what += ", new PIN";
  if (clearPin && existing && !existing->pin.empty()) what += ", PIN cleared";
  // A new operator is logged as hidden or shown in any case, an existing one just when that
  // changes.
  if (!existing || existing->hidden != op.hidden) what += op.hidden ? ", hidden" : ", shown";
  // Each step runs only if the one before succeeded, so a failure to write the log entry also
  // keeps the operator change from being committed.
  Transaction txn(c.db.db());
  Status st = txn.begin();
  if (st.ok()) st = PutOperator(c.db, c.vault, op);
  if (st.ok()) st = c.logChange(s, what);
  if (st.ok()) st = txn.commit();
  if (!st.ok()) return ShowOperators(c, res, s, v, st.message() + " Nothing was saved.", "", 422);
  Redirect(res, "/operators?number=" + std::to_string(op.number) + "&saved=1");
}

}  // namespace

namespace {

// POST /operators/remove
void PostOperatorsRemove(WebContext& c, const httplib::Request& req, httplib::Response& res,
                         const Session& s) {
  std::lock_guard lock(c.dbMutex);
  OperatorsView v;
  const int n = ParseOperatorNumber(Param(req, "number"));
  std::optional<OperatorRow> existing;
  auto ops = AllOperators(c.db, c.vault);
  if (ops.ok())
    for (const OperatorRow& o : *ops)
      if (o.number == n) existing = o;
  if (existing) {
    // Lets a refused removal show the same operator's form again, with the box to tick.
    v.editing = *existing;
    v.editingExists = true;
  }
  std::string why;
  // The read failure is tested first because it also leaves existing empty, and would otherwise be
  // reported as an unknown operator.
  if (!ops.ok())
    why = "The shop database failed: " + ops.status().message();
  else if (!existing)
    why = "There is no operator " + Param(req, "number") + ".";
  else if (Param(req, "confirm") != "yes")
    why = "Tick \"Yes, remove\" to confirm.";
  if (!why.empty()) return ShowOperators(c, res, s, v, why + " Nothing was removed.", "", 422);
  Transaction txn(c.db.db());
  Status st = txn.begin();
  if (st.ok()) st = RemoveOperator(c.db, n);
  // The name comes from the copy read earlier, as the row is already deleted at this point in the
  // transaction.
  if (st.ok())
    st = c.logChange(s, "removed operator " + std::to_string(n) + " \"" + existing->name + "\"");
  if (st.ok()) st = txn.commit();
  if (!st.ok()) return ShowOperators(c, res, s, v, st.message() + " Nothing was removed.", "", 500);
  Redirect(res, "/operators?removed=" + std::to_string(n));
}

}  // namespace

// Viewing needs kManage and the two writes need kOwner, the same right ShowOperators tests for
// mayChange; keep the two in step, or the page offers forms that the routes refuse. The table is
// static, so the returned reference stays valid.
const std::vector<Route>& OperatorRoutes() {
  static const std::vector<Route> routes = {
      {Method::kGet, "/operators", &GetOperators, Right::kManage},
      {Method::kPost, "/operators/save", &PostOperatorsSave, Right::kOwner},
      {Method::kPost, "/operators/remove", &PostOperatorsRemove, Right::kOwner},
  };
  return routes;
}

namespace {

// The stored settings as the form shows them (a setting not stored shows its default).
std::map<std::string, std::string> ShownSettings(const std::map<std::string, std::string>& stored) {
  std::map<std::string, std::string> shown;
  for (const SettingEntry& setting : SettingEntries()) {
    // StoredSettings already fills in defaults, so this fallback matters when its read failed: the
    // map is then empty and the form shows the defaults below the error.
    auto it = stored.find(setting.name);
    shown[setting.name] =
        SettingShown(setting, it == stored.end() ? setting.defaultValue : it->second);
  }
  return shown;
}

// A switch posts "0" from its hidden field and "1" after it when ticked: the last one counts.
std::string LastParam(const httplib::Request& req, const std::string& name) {
  const auto n = req.get_param_value_count(name);
  // A ticked switch has n = 2 and gives index 1, the "1"; an unticked one has n = 1 and gives the
  // "0". The test for zero keeps the unsigned n - 1 from wrapping round.
  return n == 0 ? std::string() : req.get_param_value(name, n - 1);
}

// A value with its unit, for the change log.
std::string WithUnit(const SettingEntry& setting, const std::string& shown) {
  // Works on the shown form of a value: "20" for a percentage becomes "20 %", "1" for a switch
  // becomes "on", and other text is quoted so that an empty value remains visible in the log.
  switch (setting.unit) {
    case SettingUnit::kPercent:
      return shown + " %";
    case SettingUnit::kSwitch:
    case SettingUnit::kSwitchTwo:
      return shown == "1" ? "on" : "off";
    default:
      return "\"" + shown + "\"";
  }
}

// GET /settings
void GetSettings(WebContext& c, const httplib::Request& req, httplib::Response& res,
                 const Session& s) {
  std::lock_guard lock(c.dbMutex);
  Frame f = FrameFor(s, "Shop settings", "/settings");
  Status st;
  SettingsView v;
  // Both start equal: values fills the controls, and opened goes into the hidden "was_" fields
  // that PostSettingsSave later compares with.
  v.values = v.opened = ShownSettings(StoredSettings(c.db, st));
  if (!st.ok()) f.error = "The shop database failed: " + st.message();
  if (!Param(req, "saved").empty())
    f.notice =
        "Saved. The tills take them at their next Parameters fetch (start-up or Server "
        "dialog).";
  SendPage(res, Page(f, RenderSettings(v, s.csrf)));
}

// POST /settings/save
void PostSettingsSave(WebContext& c, const httplib::Request& req, httplib::Response& res,
                      const Session& s) {
  // Spans reading the stored values, comparing them and writing, so the conflict check still holds
  // when the changes are committed.
  std::lock_guard lock(c.dbMutex);
  Frame f = FrameFor(s, "Shop settings", "/settings");
  Status st;
  SettingsView v;
  const auto stored = StoredSettings(c.db, st);
  // Must return here: after a failed read the map is empty and the at() calls below would throw.
  if (!st.ok()) {
    f.error = "The shop database failed; nothing was saved: " + st.message();
    return SendPage(res, Page(f, ""), 500);
  }
  const auto shown = ShownSettings(stored);
  v.values = shown;
  struct Change {
    const SettingEntry* setting;
    std::string value, log;
  };
  // Collected first and written after the loop, so that one bad or conflicting field stops the
  // whole save.
  std::vector<Change> changes;
  for (const SettingEntry& setting : SettingEntries()) {
    const std::string name = setting.name;
    // A form may carry just some of the settings, as the operators page does. A missing name keeps
    // its current value and, through the next fallback, counts as untouched.
    if (req.has_param(name)) v.values[name] = LastParam(req, name);
    const std::string was = "was_" + name;
    v.opened[name] = req.has_param(was) ? Param(req, was) : shown.at(name);
    const std::string& typed = v.values[name];
    // Compared with what the user saw, not with what is stored now. If the page opened with 10,
    // still says 10, and someone has since stored 12, the field is skipped and the 12 survives.
    if (typed == v.opened[name]) continue;
    std::string why = ControlCharacterProblem(typed);
    Result<std::string> value = std::string();
    if (why.empty()) {
      // Turns the typed text into its stored form, or gives the reason it is refused; that reason
      // is shown beside the setting.
      value = SettingToStore(setting, typed);
      if (!value.ok()) why = value.status().message();
    }
    if (!why.empty()) {
      v.problems[name] = why;
      continue;
    }
    // Typing the value that is already stored needs neither a write nor a conflict, even if
    // someone else stored it after the page was opened.
    if (*value == stored.at(name)) continue;
    // Reached when the user changed the field and the store differs from both: opened with 10,
    // typed 12, now 15.
    if (shown.at(name) != v.opened[name])
      v.conflicts.push_back({setting.label, v.opened[name], shown.at(name)});
    changes.push_back({&setting, *value,
                       std::string("set ") + setting.label + " to " +
                           WithUnit(setting, SettingShown(setting, *value)) + " (was " +
                           WithUnit(setting, shown.at(name)) + ")"});
  }
  // The conflict message takes precedence, but any entries in v.problems are still marked in the
  // form.
  if (!v.conflicts.empty()) {
    f.error =
        "Someone else changed these settings after you opened the page; nothing was saved. "
        "Their values are listed; your entries are still in the form — save again to put "
        "yours over theirs.";
    // Moves the baseline to the other person's value, so that the next save is accepted. With 10
    // opened, 15 stored and 12 typed, the form returns with "was_" set to 15; posting 12 again
    // finds the store equal to the baseline and writes it.
    for (const auto& conflict : v.conflicts)
      for (const SettingEntry& setting : SettingEntries())
        if (conflict.column == setting.label) v.opened[setting.name] = conflict.after;
  } else if (!v.problems.empty()) {
    f.error = "Nothing was saved: correct the settings marked below.";
  }
  if (!f.error.empty()) return SendPage(res, Page(f, RenderSettings(v, s.csrf)), 422);
  Transaction txn(c.db.db());
  st = txn.begin();
  // After the first failure the remaining changes are passed over and the commit is skipped, so
  // the settings are saved together or not at all. With no changes the loop does nothing and the
  // page still reports success.
  for (const Change& change : changes) {
    if (st.ok()) st = PutSetting(c.db, change.setting->name, change.value);
    if (st.ok()) st = c.logChange(s, change.log);
  }
  if (st.ok()) st = txn.commit();
  if (!st.ok()) {
    f.error = "The shop database failed; nothing was saved: " + st.message();
    return SendPage(res, Page(f, RenderSettings(v, s.csrf)), 500);
  }
  // The operators page posts its permission switches here too, and goes back there.
  Redirect(res,
           Param(req, "from") == "operators" ? "/operators?permissions=1" : "/settings?saved=1");
}

}  // namespace

// Both routes need the owner's right, and that covers the permission switches posted from the
// operators page too.
const std::vector<Route>& SettingsRoutes() {
  static const std::vector<Route> routes = {
      {Method::kGet, "/settings", &GetSettings, Right::kOwner},
      {Method::kPost, "/settings/save", &PostSettingsSave, Right::kOwner},
  };
  return routes;
}

namespace {

// GET /tills
void GetTills(WebContext& c, const httplib::Request& req, httplib::Response& res,
              const Session& s) {
  auto db = c.reader();
  Frame f = FrameFor(s, "Tills", "/tills");
  TillsView v;
  auto tills = AllTills(*db);
  if (!tills.ok())
    f.error = "The shop database failed: " + tills.status().message();
  else
    v.tills = *tills;
  // These callbacks are optional. Without them, lastSeen stays empty and connected stays unset,
  // which the page shows as "unknown" rather than "No".
  if (c.options.tillsLastSeen) v.lastSeen = c.options.tillsLastSeen();
  if (c.options.tillsConnected) v.connected = c.options.tillsConnected();
  // A failed lookup leaves its column empty and sets the error, while the rest of the table is
  // still shown.
  if (auto sales = LastSalePerTill(*db); sales.ok())
    v.lastSale = std::move(sales).value();
  else
    f.error = "The shop database failed: " + sales.status().message();
  if (auto waiting = WaitingPerTill(c.db); waiting.ok())
    v.waiting = std::move(waiting).value();
  else
    f.error = "The shop database failed: " + waiting.status().message();
  // The reference time from which RenderTills words the offline waiting entries.
  v.now = std::time(nullptr);
  const std::string revoked = Param(req, "revoked");
  if (!revoked.empty())
    f.notice = "Till \"" + revoked + "\" is revoked; its connections close within a second.";
  SendPage(res, Page(f, RenderTills(v, s.csrf)));
}

// Inserted into the page as ready HTML without escaping, so it must remain fixed text.
constexpr char kRevokeMeans[] =
    "<p>Revoking a till means this server refuses it from now on: its open connections close "
    "at once, and it can no longer look items up or commit sales here. Sales it has already "
    "sent stay in the history. To use the till again, enrol it again on the server "
    "(<code>orvo-server enrol-till NAME --replace</code>) and install its new "
    "credentials.</p>";

// GET /tills/revoke?name=
void GetTillsRevoke(WebContext& c, const httplib::Request& req, httplib::Response& res,
                    const Session& s) {
  // This step just asks; the change is made by PostTillsRevoke when the form is sent.
  const std::string name = Param(req, "name");
  Frame f = FrameFor(s, "Revoke till " + name, "/tills");
  std::lock_guard lock(c.dbMutex);
  auto tills = AllTills(c.db);
  bool known = false;
  // A till that is already revoked counts as unknown here, matching the list, which offers no link
  // for it.
  if (tills.ok())
    for (const TillRow& t : *tills) known = known || (t.name == name && t.revoked.empty());
  if (!known) {
    f.error = tills.ok() ? "There is no enrolled till \"" + name + "\"."
                         : "The shop database failed: " + tills.status().message();
    return SendPage(res, Page(f, "<p><a href=\"/tills\">Back to the tills</a></p>"), 404);
  }
  // The hidden confirm field makes pressing the button the confirmation that PostTillsRevoke
  // demands. The name is escaped here because it comes from the query string.
  SendPage(res, Page(f, std::string(kRevokeMeans) +
                            "<form class=\"edit\" method=\"post\" action=\"/tills/revoke\">" +
                            CsrfField(s.csrf) + Hidden("name", name) + Hidden("confirm", "yes") +
                            "<button type=\"submit\" class=\"danger\">Revoke " + Escape(name) +
                            "</button> <a href=\"/tills\">Cancel</a></form>"));
}

// POST /tills/revoke
void PostTillsRevoke(WebContext& c, const httplib::Request& req, httplib::Response& res,
                     const Session& s) {
  std::lock_guard lock(c.dbMutex);
  const std::string name = Param(req, "name");
  // Constructed early but begun only after the name and the confirmation pass, so a refused
  // request opens no transaction.
  Transaction txn(c.db.db());
  Status st = CheckTillName(name);
  if (st.ok() && Param(req, "confirm") != "yes")
    st = Status::Invalid("Revoking needs its confirmation; nothing was changed.");
  if (st.ok()) st = txn.begin();
  if (st.ok()) st = RevokeTill(c.db, name, NowUtc());
  if (st.ok()) st = c.logChange(s, "revoked till \"" + name + "\"");
  if (st.ok()) st = txn.commit();
  if (!st.ok()) {
    Frame f = FrameFor(s, "Tills", "/tills");
    // Only the not-found case is reworded with the till's name; other failures show their own
    // message.
    f.error = st.code() == Status::Code::kNotFound
                  ? "There is no till \"" + name + "\"; nothing was changed."
                  : st.message();
    // The list is read again so that the refusal appears above the current tills; if that read
    // fails too, the original error is kept.
    TillsView v;
    if (auto tills = AllTills(c.db); tills.ok()) v.tills = *tills;
    return SendPage(res, Page(f, RenderTills(v, s.csrf)), 422);
  }
  // The name goes into a URL, so it is encoded; GetTills reads it back for the notice.
  Redirect(res, "/tills?revoked=" + httplib::detail::encode_query_param(name));
}

}  // namespace

// Even the list needs the owner's right, unlike the operators page. Asking and revoking share a
// path and differ by method.
const std::vector<Route>& TillRoutes() {
  static const std::vector<Route> routes = {
      {Method::kGet, "/tills", &GetTills, Right::kOwner},
      {Method::kGet, "/tills/revoke", &GetTillsRevoke, Right::kOwner},
      {Method::kPost, "/tills/revoke", &PostTillsRevoke, Right::kOwner},
  };
  return routes;
}

}  // namespace orvo::web
