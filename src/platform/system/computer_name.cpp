// The short host name, cut to the 15 characters the records hold.
#include "platform/system/computer_name.h"

#include <unistd.h>

#include <climits>

namespace orvo {

std::string ShortComputerName(std::string hostName) {
  if (auto dot = hostName.find('.'); dot != std::string::npos) hostName.resize(dot);
  if (hostName.size() > kComputerNameMax) hostName.resize(kComputerNameMax);
  return hostName;
}

std::string ComputerName() {
  char buf[256] = {};
  if (gethostname(buf, sizeof buf - 1) != 0) return {};
  return ShortComputerName(buf);
}

}  // namespace orvo
