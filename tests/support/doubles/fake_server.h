// The one fake Orvo server of the tests: every operation answers as an unreachable server
// does (0x6BA) and bind succeeds, until a test's subclass overrides the operations it plays.
// Made from the operation list, so a new operation needs nothing here.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/base/status.h"
#include "serverlink/server_api.h"

namespace orvo {

class FakeServer : public ServerApi {
 public:
  // RPC_S_SERVER_UNAVAILABLE.
  static constexpr std::uint32_t kUnavailable = 0x6BA;
  static Status Down() { return Status::Rpc(kUnavailable, "no server behind this fake"); }

  Status bind(std::string_view) override { return Status::Ok(); }
#define ORVO_FAKE_UNUSED_Out (void)out;
#define ORVO_FAKE_UNUSED_InOut (void)req, (void)out;
#define ORVO_FAKE_UNUSED_Both (void)io;
#define ORVO_FAKE_UNUSED_Returns (void)rec, (void)result;
#define ORVO_FAKE_DOWN(n, e, method, form, Request, Reply, name, wait) \
  ORVO_SIGNATURE(form, method, Request, Reply) override { ORVO_FAKE_UNUSED_##form return Down(); }
  ORVO_OPERATIONS(ORVO_FAKE_DOWN)
#undef ORVO_FAKE_DOWN
};

}  // namespace orvo
