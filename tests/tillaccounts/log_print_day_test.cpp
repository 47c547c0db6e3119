// The day typed for "Print log from a specific day": only its shape is checked.
#include "tillaccounts/log_print_day.h"

#include "till_accounts_fixture.h"

namespace orvo {
namespace {

class LogPrintDay : public TillAccountsTest {};

TEST_F(LogPrintDay, OnlyTenCharactersWithTwoSlashesPass) {
  const std::pair<const char*, bool> cases[] = {
      {"17/12/2026", true},  {"32/13/2026", true},  // no calendar check: it matches nothing
      {"1/2/2026", false},   {"01/02/26", false},   // without leading zeros, two-digit year
      {"17-12-2026", false}, {"17/12/20261", false}, {"", false},
      {"ab/cd/efgh", true},  {"17/12/202é", true},  // é is one character of the record text
  };
  for (const auto& [text, ok] : cases) {
    SCOPED_TRACE(text);
    const std::size_t before = ui.messages().size();
    const std::optional<std::string> day = CheckedDayText(ui, text);
    EXPECT_EQ(day.has_value(), ok);
    EXPECT_EQ(ui.messages().size(), before + (ok ? 0 : 1));
    if (!ok) {
      EXPECT_EQ(Messages().back(), "Problem: Invalid date");
    }
  }
}

}  // namespace
}  // namespace orvo
