// The server's time stamps: UTC in ISO 8601 ("2027-01-03T09:00:00Z"), as the shop's rows
// (changes, enrolments, adjustments) and the log keep them.
#pragma once

#include <ctime>
#include <string>

namespace orvo {

std::string UtcStamp(std::time_t at);
std::string UtcStamp();

}  // namespace orvo
