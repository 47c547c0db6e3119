// HTML of the operator, settings and till pages.
#include <httplib.h>

#include <algorithm>
#include <set>

#include "csv/shop_csv.h"
#include "service/parameter_settings.h"
#include "shop/account_effect.h"
#include "web/html.h"
#include "web/offline_views.h"
#include "web/setting_values.h"
#include "web/views.h"

namespace orvo::web {
namespace {

// Builds the HTML of the operator, settings and till pages as strings, from view structs that the
// request handlers have filled. SettingControl draws one setting and serves both the settings form
// and the permission switches on the operators page, so both can post to the same address. Those
// forms send a hidden "was_" field with each control, which lets the save handler tell an edit
// from an untouched field and notice a change made meanwhile. Stored text is escaped on its way
// into the page, and the forms carry the session's CSRF token.
std::string SettingControl(const SettingEntry& setting, const SettingsView& v);

// The Parameters record's switches that keep an action to operators 1 and 2, in words; an
// owner also gets them as switches (saved through the settings form).
std::string PermissionList(const std::map<std::string, std::string>& settings, bool mayChange,
                           const std::string& csrf) {
  // Pairs a setting's name with the words that complete "Only operators 1 and 2 may ..." or "Every
  // operator may ...".
  struct Switch {
    const char* name;
    const char* action;
  };
  static const Switch switches[] = {
      {"refund_guard", "give refunds"},
      {"adjust_price_guard", "change an item's price at the till"},
      {"discount_guard", "give discounts"},
      {"trade_switch_guard", "switch to trade prices"},
      {"cost_guard", "see cost prices"},
  };
  std::string out = "<h2>What operators may do</h2><ul class=\"permissions\">";
  SettingsView form;
  std::string fields;
  for (const Switch& sw : switches) {
    // The result is dereferenced at once, so a name in the table above must be one that the
    // settings list has.
    const SettingEntry* setting = FindSetting(sw.name);
    auto it = settings.find(sw.name);
    // A setting missing from the map is judged by its default, so the sentence and the switch
    // agree. A shown "1" means the action is reserved.
    const std::string shown =
        SettingShown(*setting, it == settings.end() ? setting->defaultValue : it->second);
    const bool kept = shown == "1";
    out += std::string("<li>") + (kept ? "Only operators 1 and 2 may " : "Every operator may ") +
           sw.action + ".</li>";
    // Has to be set before SettingControl runs, which takes the tick from form.values. The small
    // view holds nothing but these switches, as a switch looks up no other setting.
    form.values[sw.name] = shown;
    fields += Hidden("was_" + std::string(sw.name), shown) + SettingControl(*setting, form);
  }
  out += "</ul>";
  // The switches built in the loop are dropped here; someone who may not change them gets just the
  // sentences.
  if (!mayChange) return out + "<p class=\"muted\">The shop's owner sets these.</p>";
  // The hidden "from" field sends the user back to the operators page after saving. Settings
  // absent from this form are left as they are by the save handler.
  return out + "<form method=\"post\" action=\"/settings/save\" class=\"settings permissions\">" +
         CsrfField(csrf) + Hidden("from", "operators") + "<div class=\"settings-grid\">" + fields +
         "</div><p><button type=\"submit\">Save the permissions</button></p></form>";
}

}  // namespace

// Shows the operators table to all who may open the page, and adds the edit, remove and permission
// forms when mayChange is set.
std::string RenderOperators(const OperatorsView& v, const std::string& csrf) {
  std::string out =
      "<div class=\"scroll\"><table class=\"stack\"><thead><tr><th class=\"num\">Number</th>"
      "<th>Name</th><th>PIN</th><th>In the logon list</th><th></th></tr></thead><tbody>";
  for (const OperatorRow& op : v.operators) {
    const std::string n = std::to_string(op.number);
    // The PIN column relies on withoutPin, because the PINs in the rows have been blanked before
    // rendering and would all look missing.
    out += "<tr><td class=\"num\" data-label=\"Number\">" + n + "</td><td data-label=\"Name\">" +
           Escape(op.name) + "</td><td data-label=\"PIN\">" +
           (v.withoutPin.count(op.number) ? "<b>none</b> (logs on with an empty entry)" : "set") +
           "</td><td data-label=\"Logon list\">" + (op.hidden ? "hidden" : "shown") + "</td><td>" +
           (v.mayChange ? "<a href=\"/operators?number=" + n + "\">Change</a>" : std::string()) +
           "</td></tr>";
  }
  if (v.operators.empty())
    out += "<tr><td colspan=\"5\">No operators yet: the tills cannot log on.</td></tr>";
  // Ends the page before any form; the table still has to be closed here.
  if (!v.mayChange) return out + "</tbody></table></div>" + PermissionList(v.settings, false, csrf);
  // The box for clearing a PIN is offered just for an existing operator who has one.
  const bool hasPin = v.editingExists && !v.withoutPin.count(v.editing.number);
  // One form serves adding and changing. For a change the number is readonly rather than disabled,
  // because browsers leave disabled fields out of the post and the handler needs it. A number of 0
  // means none was given and shows as empty. The nine-digit PIN limit repeats the handler's check,
  // which is the one that decides.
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
      (v.editing.hidden ? " selected" : "") + ">hidden</option></select></label>" +
      (hasPin ? "<label class=\"check\"><span><input type=\"checkbox\" name=\"clear_pin\" "
                "value=\"1\"> Clear the PIN</span><small>Without a PIN the operator logs on by "
                "pressing OK with the password field empty, so anyone at a till can use this "
                "number.</small></label>"
              : std::string()) +
      "</div><p><button type=\"submit\">Save</button></p></form>"
      "<p class=\"muted\">PINs are stored encrypted and are never shown. Operators 1 and 2 "
      "hold the permissions the settings can reserve.</p>";
  // Removal is a form of its own, so its confirmation box is not part of saving. The browser
  // insists on the tick through "required", and the handler tests for confirm=yes again.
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
  out += PermissionList(v.settings, true, csrf);
  return out;
}

namespace {

// Draws a setting's label, control and help text according to its unit. The value comes from
// v.values, so a refused form shows what was typed rather than what is stored.
std::string SettingControl(const SettingEntry& setting, const SettingsView& v) {
  const std::string name = setting.name;
  auto found = v.values.find(name);
  const std::string value = found == v.values.end() ? "" : found->second;
  // Marks the control as wrong for style sheets and screen readers when the save handler recorded
  // a problem under this name.
  const std::string invalid = v.problems.count(name) ? " aria-invalid=\"true\"" : "";
  const std::string id = "set-" + name;
  const std::string help = "<small>" + Escape(setting.help) + "</small>";
  // Captures value by reference and marks the option equal to it as selected. The comparison is on
  // exact text, so "01" does not select "1".
  const auto option = [&value](const std::string& stored, const std::string& label) {
    return "<option value=\"" + Escape(stored) + "\"" + (stored == value ? " selected" : "") + ">" +
           Escape(label) + "</option>";
  };
  switch (setting.unit) {
    case SettingUnit::kSwitch:
    case SettingUnit::kSwitchTwo:
      // Browsers do not post an unticked checkbox, so the hidden "0" stands in for it. It must
      // come before the checkbox: the save handler takes the last value, which is "1" when ticked.
      return "<div class=\"setting switch\">" + Hidden(name, "0") +
             "<label><input type=\"checkbox\" role=\"switch\" name=\"" + Escape(name) +
             "\" value=\"1\"" + (value == "1" ? " checked" : "") + invalid + "> " +
             Escape(setting.label) + "</label>" + help + "</div>";
    case SettingUnit::kChoice:
    case SettingUnit::kCategory: {
      std::string options;
      if (setting.unit == SettingUnit::kChoice) {
        for (const SettingChoice& c : setting.choices) options += option(c.value, c.label);
      } else {
        // Offers the numbers 0 to 18, 19 options in all. Each is labelled with the category_code
        // setting of that number if the view has one: a category_code3 of "A" gives "3 A". The
        // labels come from the same form values, so they include text typed but not yet saved.
        for (int n = 0; n <= 18; ++n) {
          auto code = v.values.find("category_code" + std::to_string(n));
          options += option(std::to_string(n),
                            std::to_string(n) + (code == v.values.end() ? "" : " " + code->second));
        }
      }
      return "<div class=\"setting\"><label for=\"" + Escape(id) + "\">" + Escape(setting.label) +
             "</label><select id=\"" + Escape(id) + "\" name=\"" + Escape(name) + "\"" + invalid +
             ">" + options + "</select>" + help + "</div>";
    }
    // The remaining units share the text input below. They are named instead of using a default
    // label, so a compiler that warns about unhandled enum values will point here when a unit is
    // added.
    case SettingUnit::kPercent:
    case SettingUnit::kMoney:
    case SettingUnit::kNumber:
    case SettingUnit::kWhole:
    case SettingUnit::kText:
      break;
  }
  std::string extra;
  // The input accepts one character fewer than the setting's size: a size of 30 gives maxlength
  // 29. A size of zero or less gives 0 rather than a negative number. Sizes up to 8 also get the
  // narrow style.
  if (setting.unit == SettingUnit::kText)
    extra = " maxlength=\"" + std::to_string(setting.size > 0 ? setting.size - 1 : 0) + "\"" +
            (setting.size <= 8 ? " class=\"short\"" : "");
  else if (setting.unit == SettingUnit::kWhole)
    extra = " inputmode=\"numeric\" class=\"short\"";
  else
    extra = " inputmode=\"decimal\" class=\"short\"";
  // The percent sign stands outside the input, so it is not part of the posted value.
  const std::string unit =
      setting.unit == SettingUnit::kPercent ? "<span class=\"unit\">%</span>" : std::string();
  return "<div class=\"setting\"><label for=\"" + Escape(id) + "\">" + Escape(setting.label) +
         "</label><span class=\"field\"><input type=\"text\" id=\"" + Escape(id) + "\" name=\"" +
         Escape(name) + "\" value=\"" + Escape(value) + "\"" + extra + invalid + ">" + unit +
         "</span>" + help + "</div>";
}

}  // namespace

// Puts conflicts and problems above the form, then one fieldset for each group, with a row of
// links to them.
std::string RenderSettings(const SettingsView& v, const std::string& csrf) {
  std::vector<FieldProblem> problems;
  // Goes through the settings list instead of the problems map, so problems appear in the order of
  // the settings and under their labels, not their internal names.
  for (const SettingEntry& setting : SettingEntries()) {
    auto why = v.problems.find(setting.name);
    if (why != v.problems.end()) problems.push_back({setting.label, why->second});
  }
  std::string out = ConflictTable(v.conflicts) + ProblemList(problems);
  out += "<nav class=\"groups\" aria-label=\"Groups\">";
  // Sets the order of both the links and the sections. A setting whose group is not listed here
  // does not appear on the page, so a new group must be added.
  static constexpr SettingGroup kGroups[] = {SettingGroup::kShop, SettingGroup::kTaxes,
                                             SettingGroup::kReceipts, SettingGroup::kTill,
                                             SettingGroup::kSecurity};
  for (SettingGroup g : kGroups)
    out += "<a href=\"#group-" + std::to_string(static_cast<int>(g)) + "\">" +
           SettingGroupTitle(g) + "</a>";
  out +=
      "</nav><form method=\"post\" action=\"/settings/save\" class=\"settings\">" + CsrfField(csrf);
  for (SettingGroup g : kGroups) {
    // The id is built from the same group number as the link above; the two must match for the
    // link to work.
    out += "<fieldset id=\"group-" + std::to_string(static_cast<int>(g)) + "\"><legend>" +
           SettingGroupTitle(g) + "</legend><div class=\"settings-grid\">";
    // Settings whose labels begin "Custom receipt: " and the like fold under that heading,
    // after the group's others (open when one of them needs correcting).
    std::vector<std::pair<std::string, std::string>> parts;  // heading, fields; first seen first
    // Headings that contain a refused setting, so that their folded section can be shown open.
    std::set<std::string> partProblems;
    for (const SettingEntry& setting : SettingEntries()) {
      if (setting.group != g) continue;
      const std::string label = setting.label;
      // The space belongs to the separator. "Custom receipt: Title" splits at 14 and files the
      // setting under "Custom receipt"; a label such as "Open 9:30" is not split.
      const auto colon = label.find(": ");
      auto opened = v.opened.find(setting.name);
      // The baseline comes from v.opened, not v.values: after a refused save the two differ, and
      // posting the typed value as the baseline would make the edit look untouched.
      const std::string html = Hidden("was_" + std::string(setting.name),
                                      opened == v.opened.end() ? "" : opened->second) +
                               SettingControl(setting, v);
      // Settings without a heading go straight into the open grid, while the others wait in parts
      // until that grid is closed.
      if (colon == std::string::npos) {
        out += html;
        continue;
      }
      const std::string part = label.substr(0, colon);
      auto it =
          std::find_if(parts.begin(), parts.end(), [&](const auto& p) { return p.first == part; });
      // The iterator is taken from insert because adding to the vector may move its elements. A
      // linear search does for a few headings and, unlike a map, keeps them in first-seen order.
      if (it == parts.end()) it = parts.insert(parts.end(), {part, std::string()});
      it->second += html;
      if (v.problems.count(setting.name)) partProblems.insert(part);
    }
    out += "</div>";
    // Fields inside a closed section are still posted, so folding does not affect what is saved. A
    // section with a refused setting starts open, as its marked field would otherwise be out of
    // sight.
    for (const auto& [part, fields] : parts)
      out += "<details class=\"part\"" + std::string(partProblems.count(part) ? " open" : "") +
             "><summary>" + Escape(part) + "</summary><div class=\"settings-grid\">" + fields +
             "</div></details>";
    out += "</fieldset>";
  }
  return out + "<p class=\"save-bar\"><button type=\"submit\">Save settings</button></p></form>";
}

namespace {
// Gives an empty cell for a till that has no waiting entry; v.now must be set for the wording of
// the others.
std::string WaitingOf(const TillsView& v, const std::string& till) {
  auto w = v.waiting.find(till);
  return w == v.waiting.end() ? std::string() : WaitingText(w->second, v.now);
}
}  // namespace

// The token parameter is unnamed because this page contains no form: revoking begins with a plain
// link to a confirmation page, which has its own token.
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
    // Three states: no information at all shows "unknown", and only when the set of connected
    // tills is present does a missing name mean "No".
    const std::string connected = !v.connected ? "<span class=\"muted\">unknown</span>"
                                  : v.connected->count(t.name) ? "<b>Yes</b>"
                                                               : "No";
    // A missing last sale or last-seen time gets its own wording, since the latter covers just the
    // time since the server started. The fingerprint is cut to its first 16 characters to fit the
    // column; substr returns a shorter one whole.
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
    // A revoked till gets no link. The name is encoded twice for two readers: first for the URL's
    // query, then as HTML because the URL stands in an attribute.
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
