// The outside world as the till's subsystems see it: every service comes in through this
// struct so that tests can replace any of them. Every pointer is set, always: the shell's
// start-up sets the real ones, tests their doubles (tests/support: TestServices).
#pragma once

#include <filesystem>
#include <string>

namespace orvo {

class Ui;
class Clock;
class DateFormatter;
class Printers;
class Ports;
class ServerApi;

struct Services {
  Ui* ui = nullptr;
  Clock* clock = nullptr;
  DateFormatter* dates = nullptr;
  Printers* printers = nullptr;
  Ports* ports = nullptr;
  ServerApi* server = nullptr;
  std::filesystem::path folder;  // the working folder: orvc.cfg, bun4.dat, pictures
  std::string computerName;      // host name, at most 15 characters
  std::filesystem::path machineIdFile =
      "/etc/machine-id";  // binds orvc.cfg's secrets to this machine
  std::filesystem::path file(const char* name) const { return folder / name; }
};

}  // namespace orvo
