// Status codes of the RPC runtime: the fault statuses carried in fault PDUs and the Windows RPC
// status codes a client reports (what "Network error: (0x%x)" shows).
#pragma once

#include <cstdint>
#include <string>

#include "platform/base/status.h"

namespace orvo::rpc {

// Fault PDU statuses.
inline constexpr std::uint32_t kNcaOpRangeError = 0x1C010002;
inline constexpr std::uint32_t kNcaUnknownInterface = 0x1C010003;
inline constexpr std::uint32_t kNcaProtocolError = 0x1C01000B;
inline constexpr std::uint32_t kNcaServerTooBusy = 0x1C010014;
inline constexpr std::uint32_t kNcaRemoteNoMemory = 0x1C00001B;
inline constexpr std::uint32_t kFaultBadStubData = 0x000006F7;
inline constexpr std::uint32_t kFaultAccessDenied = 0x00000005;

// Client statuses.
inline constexpr std::uint32_t kOutOfMemory = 0x0E;
inline constexpr std::uint32_t kInvalidStringBinding = 0x6A4;
inline constexpr std::uint32_t kInvalidBinding = 0x6A6;
inline constexpr std::uint32_t kProtseqNotSupported = 0x6A7;
inline constexpr std::uint32_t kInvalidEndpointFormat = 0x6A9;
inline constexpr std::uint32_t kUnknownInterface = 0x6B5;
inline constexpr std::uint32_t kServerUnavailable = 0x6BA;
inline constexpr std::uint32_t kServerTooBusy = 0x6BB;
inline constexpr std::uint32_t kCallFailed = 0x6BE;
inline constexpr std::uint32_t kCallFailedDne = 0x6BF;
inline constexpr std::uint32_t kProtocolError = 0x6C0;
inline constexpr std::uint32_t kProcnumOutOfRange = 0x6D1;
inline constexpr std::uint32_t kEndpointNotRegistered = 0x6D9;
inline constexpr std::uint32_t kBadStubData = 0x6F7;

// The client status for a fault PDU's status; other statuses reach the caller unchanged.
std::uint32_t ClientStatusForFault(std::uint32_t faultStatus);

inline Status Error(std::uint32_t code, std::string what) {
  return Status::Rpc(code, std::move(what));
}

}  // namespace orvo::rpc
