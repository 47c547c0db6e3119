// What the back office says of the sales a till made while the server was away.
#pragma once

#include <ctime>
#include <string>

#include "shop/offline_sales.h"

namespace orvo::web {

// "3 waiting, oldest 14:05" (the oldest's local time, with its date when it is not today's);
// empty when nothing is waiting.
std::string WaitingText(const TillWaiting& w, std::time_t now);

}  // namespace orvo::web
