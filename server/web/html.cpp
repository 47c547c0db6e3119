// Page frame, navigation and escaping.
#include "web/html.h"

#include <algorithm>

#include "platform/base/number_text.h"

namespace orvo::web {

// Builds the HTML pieces that pages share: escaped text, form inputs and the frame around a page's
// content. Escape replaces five markup characters and copies every other byte, so UTF-8 sequences
// pass through whole. Hidden and TextInput escape their names and values themselves, so callers
// hand over raw text; escaping it beforehand would show entities to the user. Page does the same
// for its title, user and messages but inserts the body as it is.
std::string Escape(std::string_view text) {
  std::string out;
  // Leaves an eighth of spare room for entities, so 800 bytes reserve 900; text with more of them
  // just makes the string grow.
  out.reserve(text.size() + text.size() / 8);
  for (char ch : text) {
    switch (ch) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += ch;
    }
  }
  return out;
}

std::string Money(double amount) { return FormatMoney(amount); }

namespace {

struct NavEntry {
  const char* path;
  const char* label;
};
// The menu follows this order, whatever the order of f.nav. A path in f.nav that has no entry here
// yields no link.
constexpr NavEntry kNav[] = {{"/sales", "Sales"},         {"/reports", "Reports"},
                             {"/items", "Items"},         {"/customers", "Customers"},
                             {"/operators", "Operators"}, {"/settings", "Settings"},
                             {"/tills", "Tills"},         {"/offline-sales", "Offline sales"},
                             {"/changes", "Changes"},     {"/journal", "Journal"},
                             {"/accounts", "Accounts"}};

}  // namespace

std::string Page(const Frame& f, const std::string& body) {
  std::string out =
      "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
      "<title>" +
      Escape(f.title) +
      " - Orvo back office</title><link rel=\"stylesheet\" href=\"/static/style.css\">"
      "</head><body><header><span class=\"brand\">Orvo back office</span>";
  // Without a user the whole menu is left out, and with it the sign-out form and its token.
  if (!f.user.empty()) {
    // On a narrow window the menu folds behind this button: a checkbox, no script needed.
    out +=
        "<input type=\"checkbox\" id=\"menu-toggle\" class=\"menu-toggle\" "
        "aria-label=\"Show the menu\"><label for=\"menu-toggle\" class=\"menu-button\">"
        "<span aria-hidden=\"true\">&#9776;</span> Menu</label><div class=\"menu\"><nav>";
    for (const NavEntry& e : kNav) {
      if (std::find(f.nav.begin(), f.nav.end(), e.path) == f.nav.end()) continue;
      out += "<a href=\"";
      out += e.path;
      out += "\"";
      // Only an exact path marks an entry: "/customers/edit" would not mark "/customers".
      if (f.active == e.path) out += " class=\"active\"";
      out += ">";
      out += e.label;
      out += "</a>";
    }
    out += "</nav><form class=\"signout\" method=\"post\" action=\"/signout\">" +
           CsrfField(f.csrf) + "<span>" + Escape(f.user) +
           (f.role.empty() ? "" : " <span class=\"role\">(" + Escape(f.role) + ")</span>") +
           "</span> <button type=\"submit\">Sign out</button></form></div>";
  }
  out += "</header><main><h1>" + Escape(f.title) + "</h1>";
  // Screen readers announce the alert role at once, while the status role waits for a pause.
  if (!f.error.empty()) out += "<p class=\"error\" role=\"alert\">" + Escape(f.error) + "</p>";
  if (!f.notice.empty()) out += "<p class=\"notice\" role=\"status\">" + Escape(f.notice) + "</p>";
  out += body;
  out += "</main>";
  // Scripts come after the content, so the elements of the body already exist when they run.
  for (const std::string& s : f.scripts) out += "<script src=\"" + Escape(s) + "\"></script>";
  out += "</body></html>\n";
  return out;
}

std::string CsrfField(const std::string& token) { return Hidden("csrf", token); }

std::string Hidden(const std::string& name, const std::string& value) {
  return "<input type=\"hidden\" name=\"" + Escape(name) + "\" value=\"" + Escape(value) + "\">";
}

std::string TextInput(const std::string& name, const std::string& label, const std::string& value,
                      const std::string& extra) {
  // `extra` is the one argument not escaped, as it holds whole attributes whose quotes must
  // survive. The space before it is added here, so "required" can be passed without one.
  return "<label>" + Escape(label) + " <input type=\"text\" name=\"" + Escape(name) +
         "\" value=\"" + Escape(value) + "\"" + (extra.empty() ? "" : " " + extra) + "></label>";
}

}  // namespace orvo::web
