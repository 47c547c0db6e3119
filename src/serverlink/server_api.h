// The Orvo server as the till's code calls it: the eleven operations (serverlink/operations.h)
// and bind. The client stub (OrvoClientStub) implements it over the network; tests use
// FakeServer (tests/support) or a real server on loopback.
#pragma once

#include <string_view>

#include "platform/base/status.h"
#include "serverlink/operations.h"

namespace orvo {

class ServerApi : public OrvoOperations {
 public:
  // Compose the string binding for `serverName` and make the binding handle. Failures carry
  // "Unable to form bind." or "Unable to bind." as their message. No connection is made here.
  virtual Status bind(std::string_view serverName) = 0;
};

}  // namespace orvo
