// The outside world as the till's subsystems see it: every service comes in through this
// struct so that tests can replace any of them. Every pointer is set, always: the shell's
// start-up sets the real ones, tests their doubles (tests/support: TestServices).
#pragma once

#include "platform/ui/ui_services.h"

namespace orvo {

class Printers;
class Ports;
class ServerApi;

struct Services : UiServices {
  Printers* printers = nullptr;
  Ports* ports = nullptr;
  ServerApi* server = nullptr;
};

}  // namespace orvo
