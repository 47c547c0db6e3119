// HTML text: escaping every outside text, and the frame every page shares.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orvo::web {

// & < > " ' as entities: safe in text and in quoted attribute values.
std::string Escape(std::string_view text);
// Money as the tills show it (FormatMoney): two decimals, never the process locale.
std::string Money(double amount);

struct Frame {
  std::string title;                 // page heading and window title
  std::string user;                  // signed-in user; empty on the sign-in page
  std::string csrf;                  // the session's token, for the sign-out form
  std::string active;                // path of the navigation entry to mark
  std::string notice;                // a success line above the content
  std::string error;                 // a failure line above the content (already plain text)
  std::vector<std::string> scripts;  // paths of scripts of our own (the charts)
};
// A whole page around `body` (HTML already escaped by its renderer).
std::string Page(const Frame& frame, const std::string& body);

// <input type="hidden" name="csrf" ...>: every form carries it.
std::string CsrfField(const std::string& token);
// A labelled text input; `extra` holds further attributes (constant text only).
std::string TextInput(const std::string& name, const std::string& label, const std::string& value,
                      const std::string& extra = {});
std::string Hidden(const std::string& name, const std::string& value);

}  // namespace orvo::web
