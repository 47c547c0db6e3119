// Settings as the owner types them: percents, amounts, switches and choices, turned into the
// texts the tills' record takes and back. No setting's internal name reaches a message.
#pragma once

#include <string>

#include "platform/base/status.h"
#include "service/parameter_settings.h"

namespace orvo::web {

// The stored text as the form shows it: "1750" -> "17.5" for a percent, "0"/"1" for a
// switch, "100" -> "100.00" for an amount.
std::string SettingShown(const SettingEntry& setting, const std::string& stored);
// What to store for a typed value, or why it is refused (in the owner's words).
Result<std::string> SettingToStore(const SettingEntry& setting, const std::string& typed);

}  // namespace orvo::web
