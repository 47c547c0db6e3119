// Serial and parallel ports by their Windows names ("COM1".."COM8", "LPT1", "LPT2").
// A port is opened exclusively for one message and closed again; it is never held open.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/base/coding.h"
#include "platform/base/status.h"

namespace orvo {

enum class Parity : std::uint8_t { kNone, kEven, kOdd };
enum class StopBits : std::uint8_t { kOne, kOneAndHalf, kTwo };

struct LineSettings {
  int baud = 9600;
  int dataBits = 8;
  Parity parity = Parity::kNone;
  StopBits stopBits = StopBits::kOne;
};

class Port {
 public:
  virtual ~Port() = default;
  // Sets the line; every other setting is cleared (raw bytes, no echo, no flow control).
  virtual Status setLine(const LineSettings& line) = 0;
  // One write call for the whole message.
  virtual Status write(ByteSpan bytes) = 0;
};

class Ports {
 public:
  virtual ~Ports() = default;
  // Opens an existing port for reading and writing, not shared. Closing is dropping it.
  virtual Result<std::unique_ptr<Port>> open(std::string_view name) = 0;
};

// Port names by index. The drawer knows ten (COM1..COM8, LPT1, LPT2), the pole display
// eight; any other index means COM1.
std::string DrawerPortName(std::int64_t index);
std::string PolePortName(std::int64_t index);

}  // namespace orvo
