// Splitting a server name into its list of servers.
#include "serverlink/server_list.h"

namespace orvo {
namespace {

// Splits a comma-separated server name into its names, so " shop1, ,shop2:5000" gives "shop1" and
// "shop2:5000".
bool Blank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::vector<std::string> ParseServerList(std::string_view text) {
  std::vector<std::string> names;
  while (true) {
    const std::size_t comma = text.find(',');
    // Without a comma left, comma is npos and substr takes the rest, so the last name needs no
    // code of its own.
    std::string_view name = text.substr(0, comma);
    while (!name.empty() && Blank(name.front())) name.remove_prefix(1);
    while (!name.empty() && Blank(name.back())) name.remove_suffix(1);
    if (!name.empty()) names.emplace_back(name);
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  if (names.empty()) names.emplace_back();
  return names;
}

}  // namespace orvo
