// Whether this till sells while the server is away: the shop's switch (hyper 1664, a server
// member) unless the till overrides it in the Till configuration dialog (long 40642, a
// terminal-local member that nothing else uses).
#pragma once

#include <cstdint>

#include "serverlink/parameters_record.h"

namespace orvo {

enum TillOfflineChoice : std::int32_t {
  kOfflineAsShop = 0,  // also any value other than the two below (an old file's leftovers)
  kOfflineOn = 1,
  kOfflineOff = 2,
};

inline TillOfflineChoice OfflineChoiceOf(const ParametersRecord& p) {
  const std::int32_t v = p.optionLong(kOptKept3);
  return v == kOfflineOn || v == kOfflineOff ? static_cast<TillOfflineChoice>(v) : kOfflineAsShop;
}

inline bool SellsOffline(const ParametersRecord& p) {
  switch (OfflineChoiceOf(p)) {
    case kOfflineOn:
      return true;
    case kOfflineOff:
      return false;
    case kOfflineAsShop:
      break;
  }
  return p.option(kOptSellOffline) != 0;
}

}  // namespace orvo
