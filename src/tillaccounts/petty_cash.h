// A petty-cash payment out of the till: the amount typed into the prompt box is read as a
// decimal number, refused when negative, rounded to cents through its "%.2f" text, added to
// counter 9 and written to the Activity log.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "tillaccounts/till_counters.h"

namespace orvo {

struct UiServices;

inline constexpr const char* kPettyCashPrompt = "Please enter the amount (say 4.20):";

// The entry as a decimal number: leading blanks, a sign, digits with one "." and an
// exponent, whatever follows is ignored; text that is no number reads as 0. Empty when the
// number has no finite value (too large, "inf", "nan").
std::optional<double> PettyCashAmount(std::string_view entry);

// The amount rounded as it is counted and logged: "%.2f" of it, read back.
double RoundedToCents(double amount);

// Carries out the payment for the prompt box's answer `entry` (record text). "Negative
// amount" (and, for a number without a finite value, "Invalid amount") ends it with nothing
// counted. Otherwise the counter grows first; when bun4.dat cannot be opened the payment stays
// counted but unlogged ("Data file: bun4.dat, not present." / "Fatal error"); else it ends
// with "Recorded" / "Petty cash payment". Returns whether the amount was counted.
bool RecordPettyCash(const UiServices& sys, TillCounters& counters, std::string_view entry,
                     std::int64_t operatorNumber, std::string_view operatorName);

}  // namespace orvo
