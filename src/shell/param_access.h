// The Parameters members the shell reads and writes, by their documented offsets.
#pragma once

#include <cstdint>

#include "platform/base/coding.h"

namespace orvo {

struct ParametersRecord;

namespace param {
inline constexpr int kDownloadPictures = 1384;  // hyper: "Transfer pictures"
inline constexpr int kSkipSummary = 1456;       // hyper: "Tendered" toggles it 1 <-> 0
inline constexpr int kTradePrices = 1696;       // hyper: 2 = trade prices in force
inline constexpr int kTradePermission = 1704;   // hyper: 2 = operators 1 and 2 only
inline constexpr int kDiscountPermission = 1728;
inline constexpr int kPricePermission = 1736;
inline constexpr int kOperator = 34834;         // hyper: the logged-on operator
inline constexpr int kCodeEntry = 40654;        // long: 2 = code entry mode
inline constexpr int kCategory = 40702;         // long: current category 0-18
inline constexpr int kSearchType = 40758;       // long: default item search type 0 / 2
inline constexpr int kPoleInUse = 41030;        // long: pole display in use
inline constexpr int kRefundPermission = 41170; // long: 2 = operators 1 and 2 only
inline constexpr int kTooltipsOff = 41394;      // long: tooltips switched off
}  // namespace param

inline const std::uint8_t* paramBytes(const ParametersRecord& r) {
  return reinterpret_cast<const std::uint8_t*>(&r);
}
inline std::uint8_t* paramBytes(ParametersRecord& r) { return reinterpret_cast<std::uint8_t*>(&r); }

inline std::int32_t paramLong(const ParametersRecord& r, int offset) {
  return static_cast<std::int32_t>(LoadU32(paramBytes(r) + offset));
}
inline std::int64_t paramHyper(const ParametersRecord& r, int offset) {
  return static_cast<std::int64_t>(LoadU64(paramBytes(r) + offset));
}
inline void setParamLong(ParametersRecord& r, int offset, std::int32_t v) {
  StoreU32(paramBytes(r) + offset, static_cast<std::uint32_t>(v));
}
inline void setParamHyper(ParametersRecord& r, int offset, std::int64_t v) {
  StoreU64(paramBytes(r) + offset, static_cast<std::uint64_t>(v));
}

}  // namespace orvo
