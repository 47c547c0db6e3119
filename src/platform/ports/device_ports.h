// Ports on Linux devices. "COM1" is looked up first as a file or link of that name in the
// working folder (a link to /dev/ttyUSB0, or a pseudo-terminal in tests), then as
// /dev/ttyS0../dev/ttyS7; "LPT1"/"LPT2" as /dev/lp0 and /dev/lp1.
#pragma once

#include <filesystem>

#include "platform/ports/ports.h"

namespace orvo {

class DevicePorts final : public Ports {
 public:
  explicit DevicePorts(std::filesystem::path folder) : folder_(std::move(folder)) {}
  Result<std::unique_ptr<Port>> open(std::string_view name) override;
  // Where `name` would be opened from; empty for a name that is not a port.
  std::filesystem::path devicePath(std::string_view name) const;

 private:
  std::filesystem::path folder_;
};

// The termios speed for `baud`: the exact rate when the driver knows it, else the nearest
// one it does (128000 → 115200, 256000 → 230400).
unsigned NearestTermiosSpeed(int baud, int* chosenBaud = nullptr);

}  // namespace orvo
