// The outside world as the lowest layers see it: the clock, the date formatter and the working
// folder. The layers above extend it with what they know of (`UiServices` adds the dialog
// host, serverlink's `Services` the printers, ports and the server), so each folder gets only
// the services it can name. Every pointer is set, always: the shell's start-up sets the real
// ones, tests their doubles (tests/support: TestServices).
#pragma once

#include <filesystem>
#include <string>

namespace orvo {

class Clock;
class DateFormatter;

struct SystemServices {
  Clock* clock = nullptr;
  DateFormatter* dates = nullptr;
  std::filesystem::path folder;  // the working folder: orvc.cfg, bun4.dat, pictures
  std::string computerName;      // host name, at most 15 characters
  std::filesystem::path machineIdFile =
      "/etc/machine-id";  // binds orvc.cfg's secrets to this machine
  std::filesystem::path file(const char* name) const { return folder / name; }
};

}  // namespace orvo
