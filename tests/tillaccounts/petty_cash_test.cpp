// Petty cash: the entry read as a number, negative amounts refused, the "%.2f" rounding
// counted and logged alike, and a log that cannot be written.
#include "tillaccounts/petty_cash.h"

#include "till_accounts_fixture.h"

namespace orvo {
namespace {

class PettyCash : public TillAccountsTest {};

constexpr const char* kEntry = "\r\nPetty cash payment: 09:05 Thu 17 Dec 26\r\nAssoc: 3, Jo\r\n";

TEST_F(PettyCash, EntriesAsTheyAreCountedLoggedOrRefused) {
  const struct {
    const char* entry;
    double counted;       // added to counter 9
    const char* logged;   // "Total: ..." text, null when nothing is logged
    const char* message;  // the last message
  } cases[] = {
      {"4.205", 4.21, "4.21", "Petty cash payment: Recorded"},
      {"4.20", 4.20, "4.20", "Petty cash payment: Recorded"},
      {" 12", 12, "12.00", "Petty cash payment: Recorded"},
      {"3.999", 4.00, "4.00", "Petty cash payment: Recorded"},
      {"2.5 for stamps", 2.50, "2.50", "Petty cash payment: Recorded"},
      {"stamps", 0, "0.00", "Petty cash payment: Recorded"},
      {"", 0, "0.00", "Petty cash payment: Recorded"},
      {"0x10", 0, "0.00", "Petty cash payment: Recorded"},  // no hexadecimal: 0 then "x10"
      {"-1", 0, nullptr, "Problem: Negative amount"},
      {"-0.01", 0, nullptr, "Problem: Negative amount"},
      {"inf", 0, "0.00", "Petty cash payment: Recorded"},  // a word, not a number
      {"1e999", 0, nullptr, "Problem: Invalid amount"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.entry);
    std::filesystem::remove(sys.file(kLogFile));
    TillCounters c;
    c[TillCounters::kPettyCash] = 1;
    RecordPettyCash(sys, c, k.entry, 3, "Jo");
    EXPECT_DOUBLE_EQ(c[TillCounters::kPettyCash], 1 + k.counted);
    if (k.logged) {
      EXPECT_EQ(Log(), std::string(kEntry) + "Total: " + k.logged + "\r\n");
    } else {
      EXPECT_EQ(Log(), "<none>");
    }
    ASSERT_FALSE(ui.messages().empty());
    EXPECT_EQ(Messages().back(), k.message);
  }
}

TEST_F(PettyCash, RoundedAmountIsWhatIsCountedAndLogged) {
  // The counter holds the value of the logged text, not the typed one.
  TillCounters c;
  RecordPettyCash(sys, c, "4.205", 1, "Ann");
  RecordPettyCash(sys, c, "0.004", 1, "Ann");
  EXPECT_EQ(c[TillCounters::kPettyCash], 4.21);
  EXPECT_NE(Log().find("Total: 4.21\r\n"), std::string::npos);
  EXPECT_NE(Log().find("Total: 0.00\r\n"), std::string::npos);
}

TEST_F(PettyCash, UnwritableLogKeepsThePaymentCountedButUnlogged) {
  std::filesystem::create_directory(sys.file(kLogFile));  // bun4.dat cannot be opened
  TillCounters c;
  EXPECT_TRUE(RecordPettyCash(sys, c, "5", 1, "Ann"));
  EXPECT_EQ(c[TillCounters::kPettyCash], 5);
  EXPECT_EQ(Messages(), std::vector<std::string>{"Fatal error: Data file: bun4.dat, not present."});
}

}  // namespace
}  // namespace orvo
