// Any bytes as a Cookie header, as the values of an item form, as a day, as an amount on
// account, as each setting typed in and as the change log's filters: parsed or refused,
// never a crash; escaped text never holds markup characters, an amount taken is never
// zero nor past the limit, and a setting stored comes back from its form unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "csv/shop_csv.h"
#include "service/parameter_settings.h"
#include "shop/account_payments.h"
#include "web/change_log.h"
#include "web/cookies.h"
#include "web/html.h"
#include "web/row_form.h"
#include "web/sales_summary.h"
#include "web/setting_values.h"
#include "web/statement_report.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  (void)orvo::web::ParseCookies(text);
  const std::string escaped = orvo::web::Escape(text);
  if (escaped.find_first_of("<>\"'") != std::string::npos) std::abort();

  // Every column gets the bytes (and a slice of them) as its value.
  orvo::web::FormFields form;
  std::size_t at = 0;
  for (const auto& c : orvo::ItemColumns()) {
    form.emplace(c.name, text.substr(at % (size + 1)));
    form.emplace(std::string("was_") + c.name, text);
    at += 7;
  }
  orvo::ItemRow row;
  (void)orvo::web::ApplyForm(orvo::ItemColumns(), form, row, {"stock"});
  (void)orvo::web::ChangedSinceOpened(orvo::ItemColumns(), form, row, {"stock"});
  (void)orvo::web::LocalMidnightUtc(text, 1);
  (void)orvo::web::AddDays(text, -13);
  (void)orvo::web::LocalHour(text);
  (void)orvo::web::LocalTimeText(text);
  for (bool sign : {false, true}) {
    std::int64_t cents = 0;
    if (orvo::ParseAmountCents(text, sign, cents).empty() &&
        (cents == 0 || cents > orvo::kMaxAccountCents || cents < -orvo::kMaxAccountCents ||
         (!sign && cents < 0)))
      std::abort();
  }

  for (const orvo::SettingEntry& setting : orvo::SettingEntries()) {
    auto stored = orvo::web::SettingToStore(setting, text);
    (void)orvo::web::SettingShown(setting, text);
    if (!stored.ok()) continue;
    if (!orvo::CheckSetting(setting, *stored).ok()) std::abort();
    auto again = orvo::web::SettingToStore(setting, orvo::web::SettingShown(setting, *stored));
    if (!again.ok() || *again != *stored) std::abort();
  }
  orvo::web::ChangeFilter filter;
  filter.from = filter.to = filter.kind = text;
  (void)orvo::web::ChangeFilterProblem(filter);
  (void)orvo::web::KindOfChange(text);
  return 0;
}
