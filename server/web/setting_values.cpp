// Typed setting values to stored ones and back.
#include "web/setting_values.h"

#include <charconv>
#include <cmath>
#include <cstdint>

#include "platform/base/number_text.h"

namespace orvo::web {
namespace {

std::string Trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool ParseWhole(const std::string& text, std::int64_t& v) {
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, v);
  return !text.empty() && ec == std::errc() && p == end;
}

// A decimal with at most `decimals` places, "." or "," as the point, in hundredths (or units
// of 10^-decimals); no sign, no exponent.
bool ParseFixed(std::string text, int decimals, std::int64_t& scaled) {
  for (char& ch : text)
    if (ch == ',') ch = '.';
  const auto dot = text.find('.');
  std::string whole = text.substr(0, dot);
  std::string fraction = dot == std::string::npos ? "" : text.substr(dot + 1);
  if ((whole.empty() && fraction.empty()) || static_cast<int>(fraction.size()) > decimals ||
      whole.size() > 12)
    return false;
  scaled = 0;
  for (int i = 0; i < static_cast<int>(whole.size()) + decimals; ++i) {
    const auto at = static_cast<std::size_t>(i);
    const std::size_t f = at - whole.size();
    const char ch = at < whole.size() ? whole[at] : f < fraction.size() ? fraction[f] : '0';
    if (ch < '0' || ch > '9') return false;
    scaled = scaled * 10 + (ch - '0');
  }
  return true;
}

// 1750 -> "17.5", 2000 -> "20", 5 -> "0.05".
std::string HundredthsText(std::int64_t v) {
  const int cents = static_cast<int>(v % 100);
  if (cents == 0) return std::to_string(v / 100);
  if (cents % 10 == 0) return CFormat("%lld.%d", static_cast<long long>(v / 100), cents / 10);
  return CFormat("%lld.%02d", static_cast<long long>(v / 100), cents);
}

bool SwitchOn(const SettingEntry& setting, const std::string& stored) {
  if (setting.unit == SettingUnit::kSwitchTwo) return stored == "2";
  std::int64_t v = 0;
  return ParseWhole(stored, v) && v != 0;
}

}  // namespace

std::string SettingShown(const SettingEntry& setting, const std::string& stored) {
  switch (setting.unit) {
    case SettingUnit::kPercent: {
      std::int64_t v = 0;
      return ParseWhole(stored, v) && v >= 0 ? HundredthsText(v) : stored;
    }
    case SettingUnit::kMoney: {
      double v = 0;
      const char* end = stored.data() + stored.size();
      auto [p, ec] = std::from_chars(stored.data(), end, v);
      return ec == std::errc() && p == end && std::isfinite(v) ? FormatMoney(v) : stored;
    }
    case SettingUnit::kSwitch:
    case SettingUnit::kSwitchTwo:
      return SwitchOn(setting, stored) ? "1" : "0";
    case SettingUnit::kText:
    case SettingUnit::kWhole:
    case SettingUnit::kNumber:
    case SettingUnit::kChoice:
    case SettingUnit::kCategory:
      break;
  }
  return stored;
}

Result<std::string> SettingToStore(const SettingEntry& setting, const std::string& typed) {
  const std::string text = Trimmed(typed);
  std::string stored;
  switch (setting.unit) {
    case SettingUnit::kText:
      stored = typed;
      break;
    case SettingUnit::kWhole: {
      std::int64_t v = 0;
      if (!ParseWhole(text, v) || v < 0 || v > 999)
        return Status::Invalid("must be a whole number from 0 to 999");
      stored = std::to_string(v);
      break;
    }
    case SettingUnit::kPercent: {
      std::string number = text;
      if (!number.empty() && number.back() == '%')
        number = Trimmed(number.substr(0, number.size() - 1));
      std::int64_t hundredths = 0;
      if (!ParseFixed(number, 2, hundredths) || hundredths > 10000)
        return Status::Invalid(
            "must be a percentage from 0 to 100 with at most two decimals, such as 17.5");
      stored = std::to_string(hundredths);
      break;
    }
    case SettingUnit::kMoney: {
      std::int64_t cents = 0;
      if (!ParseFixed(text, 2, cents) || cents > 99999999999)
        return Status::Invalid("must be an amount such as 100 or 12.50");
      stored = FormatMoney(static_cast<double>(cents) / 100.0);
      break;
    }
    case SettingUnit::kNumber: {
      std::int64_t scaled = 0;
      if (!ParseFixed(text, 6, scaled)) return Status::Invalid("must be a number such as 1.25");
      std::string dotted = text;
      for (char& ch : dotted)
        if (ch == ',') ch = '.';
      stored = dotted;
      break;
    }
    case SettingUnit::kSwitch:
    case SettingUnit::kSwitchTwo:
      if (text != "0" && text != "1") return Status::Invalid("must be on or off");
      if (text == "0")
        stored.assign(1, '0');
      else
        stored.assign(1, setting.unit == SettingUnit::kSwitchTwo ? '2' : '1');
      break;
    case SettingUnit::kChoice: {
      bool known = false;
      for (const SettingChoice& c : setting.choices) known = known || text == c.value;
      if (!known) return Status::Invalid("must be one of the choices offered");
      stored = text;
      break;
    }
    case SettingUnit::kCategory: {
      std::int64_t v = 0;
      if (!ParseWhole(text, v) || v < 0 || v > 18)
        return Status::Invalid("must be one of the categories 0 to 18");
      stored = std::to_string(v);
      break;
    }
  }
  // The record's own check: text lengths, characters the tills can show.
  if (Status s = CheckSetting(setting, stored); !s.ok()) {
    std::string why = s.message();
    const std::string prefix = std::string("setting ") + setting.name + ": ";
    if (why.rfind(prefix, 0) == 0) why = why.substr(prefix.size());
    return Status::Invalid(why);
  }
  return stored;
}

}  // namespace orvo::web
