// Operators, shop settings and tills.
#include "service/parameter_settings.h"
#include "shop/operator_store.h"
#include "shop/settings_store.h"
#include "shop/till_store.h"
#include "web/views.h"
#include "web/web_context.h"

namespace orvo::web {
namespace {

int ParseOperatorNumber(const std::string& text) {
  if (text.empty() || text.size() > 2) return 0;
  int n = 0;
  for (char ch : text) {
    if (ch < '0' || ch > '9') return 0;
    n = n * 10 + (ch - '0');
  }
  return n;
}

void ShowOperators(WebContext& c, httplib::Response& res, const Session& s, OperatorsView v,
                   const std::string& error, const std::string& notice, int status) {
  Frame f = FrameFor(s, "Operators", "/operators");
  f.error = error;
  f.notice = notice;
  auto ops = AllOperators(c.db, c.vault);
  if (!ops.ok())
    f.error = "The shop database failed: " + ops.status().message();
  else
    v.operators = *ops;
  for (OperatorRow& op : v.operators) op.pin.clear();
  v.editing.pin.clear();
  SendPage(res, Page(f, RenderOperators(v, s.csrf)), status);
}

std::map<std::string, std::string> StoredSettings(Connection& db, Status& st) {
  std::map<std::string, std::string> values;
  auto stored = AllSettings(db);
  if (!stored.ok()) {
    st = stored.status();
    return values;
  }
  for (const SettingSpec& setting : SettingSpecs()) {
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
  std::lock_guard lock(c.dbMutex);
  OperatorsView v;
  const int n = ParseOperatorNumber(Param(req, "number"));
  if (auto ops = AllOperators(c.db, c.vault); ops.ok())
    for (const OperatorRow& op : *ops)
      if (op.number == n) {
        v.editing = op;
        v.editingExists = true;
      }
  if (!v.editingExists) v.editing.number = n;
  ShowOperators(c, res, s, v, "",
                Param(req, "saved").empty() ? ""
                                            : "Saved. The tills see it at their next "
                                              "Parameters fetch (start-up or Server dialog).",
                200);
}

// POST /operators/save
void PostOperatorsSave(WebContext& c, const httplib::Request& req, httplib::Response& res,
                       const Session& s) {
  std::lock_guard lock(c.dbMutex);
  OperatorsView v;
  OperatorRow op;
  op.number = ParseOperatorNumber(Param(req, "number"));
  op.name = Param(req, "name");
  op.hidden = Param(req, "hidden") == "1";
  const std::string pin = Param(req, "pin");
  v.editing = op;
  std::string why;
  std::optional<OperatorRow> existing;
  auto ops = AllOperators(c.db, c.vault);
  if (!ops.ok())
    why = "The shop database failed: " + ops.status().message();
  else
    for (const OperatorRow& o : *ops)
      if (o.number == op.number) existing = o;
  v.editingExists = existing.has_value();
  auto ansi = Utf8ToCp1252Strict(op.name);
  if (!why.empty()) {
  } else if (op.number < 1 || op.number > 99) {
    why = "The operator number must be 1 to 99.";
  } else if (op.name.empty() || !ansi || ansi->size() > 29 ||
             !ControlCharacterProblem(op.name).empty()) {
    why =
        "The name must be 1 to 29 characters the tills can show (Windows-1252, no "
        "control characters).";
  } else if (pin.empty() && !existing) {
    why = "A new operator needs a PIN of one to nine digits.";
  } else if (!pin.empty() &&
             (pin.size() > 9 || pin.find_first_not_of("0123456789") != std::string::npos)) {
    why = "The PIN must be one to nine digits.";
  }
  if (!why.empty()) return ShowOperators(c, res, s, v, why + " Nothing was saved.", "", 422);
  op.pin = pin.empty() ? existing->pin : pin;
  std::string what = (existing ? "changed operator " : "added operator ") +
                     std::to_string(op.number) + " \"" + op.name + "\"";
  if (existing && existing->name != op.name) what += " (was \"" + existing->name + "\")";
  if (!pin.empty()) what += ", new PIN";
  if (!existing || existing->hidden != op.hidden) what += op.hidden ? ", hidden" : ", shown";
  Transaction txn(c.db.db());
  Status st = txn.begin();
  if (st.ok()) st = PutOperator(c.db, c.vault, op);
  if (st.ok()) st = c.logChange(s, what);
  if (st.ok()) st = txn.commit();
  if (!st.ok()) return ShowOperators(c, res, s, v, st.message() + " Nothing was saved.", "", 422);
  Redirect(res, "/operators?number=" + std::to_string(op.number) + "&saved=1");
}

}  // namespace

const std::vector<Route>& OperatorRoutes() {
  static const std::vector<Route> routes = {
      {Method::kGet, "/operators", &GetOperators, Right::kSignedIn},
      {Method::kPost, "/operators/save", &PostOperatorsSave, Right::kSignedIn},
  };
  return routes;
}

namespace {

// GET /settings
void GetSettings(WebContext& c, const httplib::Request& req, httplib::Response& res,
                 const Session& s) {
  std::lock_guard lock(c.dbMutex);
  Frame f = FrameFor(s, "Shop settings", "/settings");
  Status st;
  SettingsView v;
  v.values = v.opened = StoredSettings(c.db, st);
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
  std::lock_guard lock(c.dbMutex);
  Frame f = FrameFor(s, "Shop settings", "/settings");
  Status st;
  SettingsView v;
  const auto stored = StoredSettings(c.db, st);
  v.values = stored;
  for (const SettingSpec& setting : SettingSpecs()) {
    if (req.has_param(setting.name)) v.values[setting.name] = Param(req, setting.name);
    const std::string was = "was_" + std::string(setting.name);
    v.opened[setting.name] = req.has_param(was.c_str()) ? Param(req, was) : stored.at(setting.name);
  }
  std::vector<std::pair<std::string, std::string>> changes;
  for (const SettingSpec& setting : SettingSpecs()) {
    const std::string& value = v.values[setting.name];
    if (value == v.opened[setting.name]) continue;
    std::string why = ControlCharacterProblem(value);
    if (why.empty()) {
      Status check = CheckSetting(setting, value);
      if (!check.ok()) why = check.message();
    }
    if (!why.empty()) v.problems[setting.name] = why;
    if (stored.at(setting.name) != v.opened[setting.name])
      v.conflicts.push_back({setting.name, v.opened[setting.name], stored.at(setting.name)});
    changes.emplace_back(setting.name, value);
  }
  if (!st.ok())
    f.error = "The shop database failed: " + st.message();
  else if (!v.conflicts.empty()) {
    f.error =
        "Someone else changed these settings after you opened the page; nothing was saved. "
        "Their values are listed; your entries are still in the form — save again to put "
        "yours over theirs.";
    for (const auto& c2 : v.conflicts) v.opened[c2.column] = c2.after;
  } else if (!v.problems.empty()) {
    f.error = "Nothing was saved: correct the settings marked below.";
  }
  if (!f.error.empty()) return SendPage(res, Page(f, RenderSettings(v, s.csrf)), 422);
  Transaction txn(c.db.db());
  st = txn.begin();
  for (const auto& [name, value] : changes) {
    if (st.ok()) st = PutSetting(c.db, name, value);
    if (st.ok())
      st =
          c.logChange(s, "set " + name + " to \"" + value + "\" (was \"" + stored.at(name) + "\")");
  }
  if (st.ok()) st = txn.commit();
  if (!st.ok()) {
    f.error = "The shop database failed; nothing was saved: " + st.message();
    return SendPage(res, Page(f, RenderSettings(v, s.csrf)), 500);
  }
  Redirect(res, "/settings?saved=1");
}

}  // namespace

const std::vector<Route>& SettingsRoutes() {
  static const std::vector<Route> routes = {
      {Method::kGet, "/settings", &GetSettings, Right::kSignedIn},
      {Method::kPost, "/settings/save", &PostSettingsSave, Right::kSignedIn},
  };
  return routes;
}

namespace {

// GET /tills
void GetTills(WebContext& c, const httplib::Request& req, httplib::Response& res,
              const Session& s) {
  std::lock_guard lock(c.dbMutex);
  Frame f = FrameFor(s, "Tills", "/tills");
  TillsView v;
  auto tills = AllTills(c.db);
  if (!tills.ok())
    f.error = "The shop database failed: " + tills.status().message();
  else
    v.tills = *tills;
  if (c.options.tillsLastSeen) v.lastSeen = c.options.tillsLastSeen();
  const std::string revoked = Param(req, "revoked");
  if (!revoked.empty())
    f.notice = "Till \"" + revoked + "\" is revoked; its connections close within a second.";
  SendPage(res, Page(f, RenderTills(v, s.csrf)));
}

// POST /tills/revoke
void PostTillsRevoke(WebContext& c, const httplib::Request& req, httplib::Response& res,
                     const Session& s) {
  std::lock_guard lock(c.dbMutex);
  const std::string name = Param(req, "name");
  Transaction txn(c.db.db());
  Status st = CheckTillName(name);
  if (st.ok()) st = txn.begin();
  if (st.ok()) st = RevokeTill(c.db, name, NowUtc());
  if (st.ok()) st = c.logChange(s, "revoked till \"" + name + "\"");
  if (st.ok()) st = txn.commit();
  if (!st.ok()) {
    Frame f = FrameFor(s, "Tills", "/tills");
    f.error = st.code() == Status::Code::kNotFound
                  ? "There is no till \"" + name + "\"; nothing was changed."
                  : st.message();
    TillsView v;
    if (auto tills = AllTills(c.db); tills.ok()) v.tills = *tills;
    return SendPage(res, Page(f, RenderTills(v, s.csrf)), 422);
  }
  Redirect(res, "/tills?revoked=" + httplib::detail::encode_query_param(name));
}

}  // namespace

const std::vector<Route>& TillRoutes() {
  static const std::vector<Route> routes = {
      {Method::kGet, "/tills", &GetTills, Right::kSignedIn},
      {Method::kPost, "/tills/revoke", &PostTillsRevoke, Right::kSignedIn},
  };
  return routes;
}

}  // namespace orvo::web
