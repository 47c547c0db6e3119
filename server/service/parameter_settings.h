// The shop settings the server sends in the Parameters record: a table of named members
// (name, where in the record, kind, default), and building the whole record from them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "platform/base/status.h"
#include "serverlink/parameters_record.h"
#include "shop/shop_rows.h"

namespace orvo {

enum class SettingKind : std::uint8_t { kText, kCode3, kLong, kHyper, kFloat };

struct SettingSpec {
  const char* name;
  std::size_t offset;  // in the Parameters record
  SettingKind kind;
  std::size_t size;  // bytes of a text field
  const char* defaultValue;
  const char* help;
};

std::span<const SettingSpec> SettingSpecs();
const SettingSpec* FindSetting(const std::string& name);
// Checks a value (UTF-8 for texts) against its setting; the message names the setting.
Status CheckSetting(const SettingSpec& desc, const std::string& value);

// The whole record: defaults, then the stored settings, the operators (undefined ones are
// left out of the logon list and get a password no keypad entry can match) and the next
// transaction number.
ParametersRecord BuildParameters(const std::map<std::string, std::string>& settings,
                                 const std::vector<OperatorRow>& operators,
                                 std::int64_t nextTransaction);

}  // namespace orvo
