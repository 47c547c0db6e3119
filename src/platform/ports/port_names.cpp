// Index → port name rules shared by the drawer and the pole display.
#include <string>

#include "platform/ports/ports.h"

namespace orvo {

std::string DrawerPortName(std::int64_t index) {
  if (index >= 0 && index <= 7) return "COM" + std::to_string(index + 1);
  if (index == 8) return "LPT1";
  if (index == 9) return "LPT2";
  return "COM1";
}

std::string PolePortName(std::int64_t index) {
  if (index >= 0 && index <= 7) return "COM" + std::to_string(index + 1);
  return "COM1";
}

}  // namespace orvo
