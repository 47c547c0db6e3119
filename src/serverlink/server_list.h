// A till may name several servers of one shop, separated by commas ("shop1, shop2:5000"):
// when the present one cannot be reached, the next call goes to the next name.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orvo {

// The names of `text` in their order, blanks around each trimmed and empty ones left out. No
// name at all is one empty name: this computer.
std::vector<std::string> ParseServerList(std::string_view text);

}  // namespace orvo
