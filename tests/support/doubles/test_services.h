// Services with every service present: a double of each, which a test replaces where it
// looks (`services.ui = &myUi`). Subsystems may rely on every service being there.
#pragma once

#include "doubles/fake_server.h"
#include "doubles/fixed_clock.h"
#include "doubles/recording_ports.h"
#include "doubles/recording_printers.h"
#include "doubles/scripted_ui.h"
#include "platform/system/date_format.h"
#include "serverlink/services.h"

namespace orvo {

struct TestServices : Services {
  TestServices() {
    ui = &anyUi;
    clock = &anyClock;
    dates = &anyDates;
    printers = &anyPrinters;
    ports = &anyPorts;
    server = &anyServer;
  }
  TestServices(const TestServices&) = delete;
  TestServices& operator=(const TestServices&) = delete;

  ScriptedUi anyUi;
  FixedClock anyClock;
  EnglishDateFormatter anyDates;
  RecordingPrinters anyPrinters;
  RecordingPorts anyPorts;
  FakeServer anyServer;
};

}  // namespace orvo
