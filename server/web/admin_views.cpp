// HTML of the operator, settings and till pages.
#include <httplib.h>

#include <set>

#include "csv/shop_csv.h"
#include "service/parameter_settings.h"
#include "shop/account_effect.h"
#include "web/html.h"
#include "web/offline_views.h"
#include "web/views.h"

namespace orvo::web {
namespace {

// The Parameters record's switches that keep an action to operators 1 and 2, in words.
std::string PermissionList(const std::map<std::string, std::string>& settings) {
  struct Switch {
    const char* name;
    const char* action;
    bool anyNonZero;  // else only the value 2 restricts
  };
  static const Switch switches[] = {
      {"refund_guard", "give refunds", false},
      {"adjust_price_guard", "change an item's price at the till", false},
      {"discount_guard", "give discounts", false},
      {"trade_switch_guard", "switch to trade prices", false},
      {"cost_guard", "see cost prices", true},
  };
  std::string out = "<h2>What operators may do</h2><ul class=\"permissions\">";
  for (const Switch& sw : switches) {
    auto it = settings.find(sw.name);
    const std::string value = it == settings.end() ? "0" : it->second;
    const bool kept = sw.anyNonZero ? value != "0" && !value.empty() : value == "2";
    out += std::string("<li>") + (kept ? "Only operators 1 and 2 may " : "Every operator may ") +
           sw.action + ".</li>";
  }
  return out + "</ul><p class=\"muted\">These are set on the Settings page.</p>";
}

}  // namespace

std::string RenderOperators(const OperatorsView& v, const std::string& csrf) {
  std::string out =
      "<div class=\"scroll\"><table class=\"stack\"><thead><tr><th class=\"num\">Number</th>"
      "<th>Name</th><th>PIN</th><th>In the logon list</th><th></th></tr></thead><tbody>";
  for (const OperatorRow& op : v.operators) {
    const std::string n = std::to_string(op.number);
    out += "<tr><td class=\"num\" data-label=\"Number\">" + n + "</td><td data-label=\"Name\">" +
           Escape(op.name) + "</td><td data-label=\"PIN\">set</td><td data-label=\"Logon list\">" +
           (op.hidden ? "hidden" : "shown") + "</td><td>" +
           (v.mayChange ? "<a href=\"/operators?number=" + n + "\">Change</a>" : std::string()) +
           "</td></tr>";
  }
  if (v.operators.empty())
    out += "<tr><td colspan=\"5\">No operators yet: the tills cannot log on.</td></tr>";
  if (!v.mayChange) return out + "</tbody></table></div>" + PermissionList(v.settings);
  out +=
      "</tbody></table></div><h2>" +
      std::string(v.editingExists ? "Change operator " + std::to_string(v.editing.number)
                                  : "Add an operator") +
      "</h2><form method=\"post\" action=\"/operators/save\">" + CsrfField(csrf) +
      "<div class=\"grid\">" +
      TextInput("number", "Number 1-99", v.editing.number ? std::to_string(v.editing.number) : "",
                v.editingExists ? "readonly" : "inputmode=\"numeric\"") +
      TextInput("name", "Name (29)", v.editing.name) + "<label>" +
      std::string(v.editingExists ? "New PIN (empty keeps the PIN)" : "PIN (1-9 digits)") +
      " <input type=\"password\" name=\"pin\" inputmode=\"numeric\" autocomplete=\"new-password\" "
      "maxlength=\"9\"></label>"
      "<label>Logon list <select name=\"hidden\"><option value=\"0\"" +
      (v.editing.hidden ? "" : " selected") + ">shown</option><option value=\"1\"" +
      (v.editing.hidden ? " selected" : "") +
      ">hidden</option></select></label>"
      "</div><p><button type=\"submit\">Save</button></p></form>"
      "<p class=\"muted\">PINs are stored encrypted and are never shown. Operators 1 and 2 "
      "hold the permissions the settings can reserve.</p>";
  if (v.editingExists) {
    const std::string n = std::to_string(v.editing.number);
    out += "<h2>Remove operator " + n +
           "</h2><form class=\"edit\" method=\"post\" action=\"/operators/remove\">" +
           CsrfField(csrf) + Hidden("number", n) +
           "<p>The operator can no longer log on; sales made under number " + n +
           " keep it in the history.</p><label class=\"check\"><input type=\"checkbox\" "
           "name=\"confirm\" value=\"yes\" required> Yes, remove \"" +
           Escape(v.editing.name) +
           "\"</label><button type=\"submit\" class=\"danger\">Remove</button></form>";
  }
  out += PermissionList(v.settings);
  return out;
}

std::string RenderSettings(const SettingsView& v, const std::string& csrf) {
  struct Group {
    const char* title;
    bool (*holds)(const std::string&);
  };
  static const Group groups[] = {
      {"Heading lines", +[](const std::string& n) { return n.rfind("heading", 0) == 0; }},
      {"Taxes and threshold", +[](const std::string& n) { return n.rfind("tax", 0) == 0; }},
      {"Categories and their codes",
       +[](const std::string& n) {
         return n.rfind("category_code", 0) == 0 || n == "current_category";
       }},
      {"Customer terms", +[](const std::string& n) { return n.rfind("terms", 0) == 0; }},
      {"Receipt",
       +[](const std::string& n) {
         return n.rfind("receipt", 0) == 0 || n == "footer_wrapped" ||
                n.rfind("custom_receipt", 0) == 0;
       }},
      {"Custom invoice",
       +[](const std::string& n) {
         return n.rfind("custom_invoice", 0) == 0 || n == "invoice_no_letterhead";
       }},
      {"Currency", +[](const std::string& n) { return n.find("currency") != std::string::npos; }},
      {"Switches", +[](const std::string&) { return true; }},
  };
  std::string out;
  std::vector<FieldProblem> problems;
  for (const auto& [name, why] : v.problems) problems.push_back({name, why});
  out += ConflictTable(v.conflicts) + ProblemList(problems);
  out += "<form method=\"post\" action=\"/settings/save\">" + CsrfField(csrf);
  std::set<std::string> placed;
  for (const Group& g : groups) {
    std::string fields;
    for (const SettingSpec& setting : SettingSpecs()) {
      const std::string name = setting.name;
      if (placed.count(name) || !g.holds(name)) continue;
      placed.insert(name);
      auto value = v.values.find(name);
      auto opened = v.opened.find(name);
      fields += Hidden("was_" + name, opened == v.opened.end() ? "" : opened->second);
      fields += "<label>" + Escape(name) + " <input type=\"text\" name=\"" + Escape(name) +
                "\" value=\"" + Escape(value == v.values.end() ? "" : value->second) + "\"" +
                (v.problems.count(name) ? " aria-invalid=\"true\"" : "") + "><small>" +
                Escape(setting.help) + "</small></label>";
    }
    if (!fields.empty())
      out += "<fieldset><legend>" + std::string(g.title) + "</legend><div class=\"grid\">" +
             fields + "</div></fieldset>";
  }
  return out + "<p><button type=\"submit\">Save settings</button></p></form>";
}

namespace {
std::string WaitingOf(const TillsView& v, const std::string& till) {
  auto w = v.waiting.find(till);
  return w == v.waiting.end() ? std::string() : WaitingText(w->second, v.now);
}
}  // namespace

std::string RenderTills(const TillsView& v, const std::string&) {
  if (v.tills.empty())
    return "<p>No tills are enrolled. Enrol one on the server: <code>orvo-server enrol-till NAME "
           "--out DIR</code>.</p>";
  std::string out =
      "<div class=\"scroll\"><table class=\"stack\"><thead><tr><th>Till</th><th>Connected "
      "now</th><th>Last sale</th><th>Waiting offline</th><th>Last seen (UTC)</th><th>Enrolled "
      "(UTC)</th><th>State</th>"
      "<th>Certificate</th><th></th></tr></thead><tbody>";
  for (const TillRow& t : v.tills) {
    auto seen = v.lastSeen.find(t.name);
    auto sale = v.lastSale.find(t.name);
    const std::string connected = !v.connected ? "<span class=\"muted\">unknown</span>"
                                  : v.connected->count(t.name) ? "<b>Yes</b>"
                                                               : "No";
    out += "<tr><td data-label=\"Till\">" + Escape(t.name) +
           "</td><td data-label=\"Connected now\">" + connected +
           "</td><td data-label=\"Last sale\">" +
           (sale == v.lastSale.end() ? std::string("<span class=\"muted\">none</span>")
                                     : "number " + std::to_string(sale->second.number) + " at " +
                                           Escape(sale->second.committedAt)) +
           "</td><td data-label=\"Waiting offline\">" + Escape(WaitingOf(v, t.name)) +
           "</td><td data-label=\"Last seen\">" +
           (seen == v.lastSeen.end()
                ? std::string("<span class=\"muted\">not since the server started</span>")
                : Escape(seen->second)) +
           "</td><td data-label=\"Enrolled\">" + Escape(t.enrolled) +
           "</td><td data-label=\"State\">" +
           (t.revoked.empty() ? std::string("enrolled") : "revoked " + Escape(t.revoked)) +
           "</td><td data-label=\"Certificate\"><code>" + Escape(t.fingerprint.substr(0, 16)) +
           "…</code></td><td>";
    if (t.revoked.empty())
      out += "<a class=\"danger\" href=\"/tills/revoke?name=" +
             Escape(httplib::detail::encode_query_param(t.name)) + "\">Revoke…</a>";
    out += "</td></tr>";
  }
  return out +
         "</tbody></table></div><p class=\"muted\">A revoked till is refused from then on; "
         "enrol it again with <code>enrol-till NAME --replace</code>.</p>";
}

}  // namespace orvo::web
