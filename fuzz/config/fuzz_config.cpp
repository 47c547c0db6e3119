// Any bytes as orvc.cfg: reading the stored copy, opening the data offline and opening the
// password table must never crash, whatever the file holds.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>

#include "doubles/fixed_clock.h"
#include "doubles/scripted_ui.h"
#include "doubles/test_services.h"
#include "platform/system/clock.h"
#include "serverlink/config_file.h"
#include "serverlink/password_protection.h"

namespace {

// One fixed folder, reused by every run: libFuzzer ends without running exit handlers.
const std::filesystem::path& Folder() {
  static const std::filesystem::path dir = [] {
    std::filesystem::path d = std::filesystem::temp_directory_path() / "orvo-fuzz-config";
    std::error_code ec;
    std::filesystem::create_directories(d, ec);
    if (ec) std::abort();
    return d;
  }();
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvo;
  const std::filesystem::path& dir = Folder();
  std::ofstream(dir / kConfigFileName, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

  ScriptedUi ui([](const std::string&) {});
  FixedClock clock(LocalTime{2026, 5, 9, 12, 0, 0, 6});
  TestServices sys;
  sys.ui = &ui;
  sys.clock = &clock;
  sys.folder = dir;
  sys.machineIdFile = dir / "machine-id";
  auto t = std::make_unique<Terminal>(sys);
  t->start.day = 9;
  ReadStoredCopy(*t);
  OpenData(*t, [] { return true; });

  std::uint8_t table[kPasswordTableSize] = {};
  std::memcpy(table, data, size < sizeof table ? size : sizeof table);
  UnprotectPasswordTable(PasswordTable(table, kPasswordTableSize),
                         {dir / kConfigKeyFileName, sys.machineIdFile});
  return 0;
}
