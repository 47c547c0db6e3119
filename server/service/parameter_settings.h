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

// Where the back office shows a setting.
enum class SettingGroup : std::uint8_t { kShop, kTaxes, kReceipts, kTill, kSecurity };
// How a person types a setting; the stored text stays what the tills' record takes.
enum class SettingUnit : std::uint8_t {
  kText,       // as typed
  kWhole,      // a whole number
  kPercent,    // typed as a percent ("17.5"), stored in hundredths of a percent ("1750")
  kMoney,      // an amount with two decimals
  kNumber,     // a decimal number (an exchange rate)
  kSwitch,     // on when not 0; stored as 1
  kSwitchTwo,  // on only when 2; stored as 2
  kChoice,     // one of the entry's choices
  kCategory,   // a category number 0-18, chosen by its code
};

struct SettingChoice {
  const char* value;  // as stored
  const char* label;
};

struct SettingEntry {
  const char* name;
  std::size_t offset;  // in the Parameters record
  SettingKind kind;
  std::size_t size;  // bytes of a text field
  const char* defaultValue;
  SettingGroup group;
  SettingUnit unit;
  const char* label;  // the owner's words for it
  const char* help;   // a short explanation
  std::span<const SettingChoice> choices = {};
};
// The group's heading on the settings page.
const char* SettingGroupTitle(SettingGroup group);
// The stored values the command line takes ("2 on, 0 off", "hundredths of a percent", ...).
std::string SettingValueHint(const SettingEntry& setting);

std::span<const SettingEntry> SettingEntries();
const SettingEntry* FindSetting(const std::string& name);
// Checks a value (UTF-8 for texts) against its setting; the message names the setting.
Status CheckSetting(const SettingEntry& desc, const std::string& value);

// The whole record: defaults, then the stored settings, the operators (undefined ones are
// left out of the logon list and get a password no keypad entry can match) and the next
// transaction number.
ParametersRecord BuildParameters(const std::map<std::string, std::string>& settings,
                                 const std::vector<OperatorRow>& operators,
                                 std::int64_t nextTransaction);

}  // namespace orvo
