// Named shop settings and counters (key/value tables).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "store/connection.h"

namespace orvo {

Result<std::map<std::string, std::string>> AllSettings(Connection& c);
// A switch setting: on when stored and neither empty nor "0".
Result<bool> SettingOn(Connection& c, const char* name);
Status PutSetting(Connection& c, const std::string& name, const std::string& value);
Result<std::int64_t> Counter(Connection& c, const char* name, std::int64_t fallback);
Status PutCounter(Connection& c, const char* name, std::int64_t value);

}  // namespace orvo
