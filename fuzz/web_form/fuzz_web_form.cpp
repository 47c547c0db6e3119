// Any bytes as a Cookie header, as the values of an item form, as a day and as an amount on
// account: parsed or refused, never a crash; escaped text never holds markup characters, and
// an amount taken is never zero nor past the limit.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "csv/shop_csv.h"
#include "shop/account_payments.h"
#include "web/cookies.h"
#include "web/html.h"
#include "web/row_form.h"
#include "web/sales_summary.h"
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
  return 0;
}
