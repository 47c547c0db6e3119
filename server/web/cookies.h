// The Cookie request header as a browser sends it: "name=value; name2=value2".
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace orvo::web {

// Pairs in order; a later pair of the same name does not replace the first (browsers send
// the most specific cookie first). Pairs without '=' and empty names are skipped; values may
// be quoted. At most 64 pairs are read.
std::map<std::string, std::string> ParseCookies(std::string_view header);

}  // namespace orvo::web
