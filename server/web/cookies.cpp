// Cookie header parsing.
#include "web/cookies.h"

namespace orvo::web {
namespace {

// Splits a Cookie header at semicolons into names and values, trimming spaces and tabs around
// both.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

}  // namespace

std::map<std::string, std::string> ParseCookies(std::string_view header) {
  std::map<std::string, std::string> out;
  int pairs = 0;
  while (!header.empty() && pairs < 64) {
    const auto semi = header.find(';');
    std::string_view pair = header.substr(0, semi);
    // Shortens the header before the skips below, so a skipped part cannot make the loop run
    // forever.
    header = semi == std::string_view::npos ? std::string_view() : header.substr(semi + 1);
    const auto eq = pair.find('=');
    if (eq == std::string_view::npos) continue;
    ++pairs;
    const std::string_view name = Trim(pair.substr(0, eq));
    std::string_view value = Trim(pair.substr(eq + 1));
    // The size check keeps a single quote character from counting as both the opening and the
    // closing quote.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
      value = value.substr(1, value.size() - 2);
    if (name.empty()) continue;
    out.emplace(std::string(name), std::string(value));
  }
  return out;
}

}  // namespace orvo::web
