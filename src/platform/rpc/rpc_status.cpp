// Mapping of fault statuses to client statuses.
#include "platform/rpc/rpc_status.h"

namespace orvo::rpc {

// Looks a fault status up in a small fixed table, so 0x1C010003 becomes 0x6B5; the bad stub data
// row pairs 0x6F7 with itself and so changes nothing.
std::uint32_t ClientStatusForFault(std::uint32_t faultStatus) {
  struct Map {
    std::uint32_t fault, client;
  };
  static constexpr Map kMap[] = {
      {kNcaOpRangeError, kProcnumOutOfRange}, {kNcaUnknownInterface, kUnknownInterface},
      {kNcaProtocolError, kProtocolError},    {kNcaServerTooBusy, kServerTooBusy},
      {kNcaRemoteNoMemory, kOutOfMemory},     {kFaultBadStubData, kBadStubData},
  };
  for (const Map& m : kMap)
    if (m.fault == faultStatus) return m.client;
  return faultStatus;
}

}  // namespace orvo::rpc
