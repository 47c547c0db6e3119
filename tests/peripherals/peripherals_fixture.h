// A Terminal over a temporary working folder with pseudo-terminals as ports, a scripted
// dialog host and recording printers.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "doubles/recording_printers.h"
#include "doubles/scripted_ui.h"
#include "doubles/test_services.h"
#include "platform/ports/device_ports.h"
#include "pty_fixture.h"
#include "serverlink/terminal.h"

namespace orvo::testing {

// Gives each test a Terminal whose services are doubles and whose ports live in a private
// temporary folder. SetUp fills sys before building the Terminal from it, attach() makes a port
// appear in the folder, and a port that was not attached counts as missing. The process id and
// test name in the folder's name keep test processes running side by side apart.
class PeripheralsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = std::filesystem::temp_directory_path() /
             ("orvo-periph-" + std::to_string(::getpid()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    ports = std::make_unique<DevicePorts>(folder);
    sys.ui = &ui;
    sys.ports = ports.get();
    sys.printers = &printers;
    sys.folder = folder;
    term = std::make_unique<Terminal>(sys);
  }
  void TearDown() override {
    // The pseudo-terminals go before the folder they were created in is removed.
    pty.clear();
    std::filesystem::remove_all(folder);
  }
  PtyPort& attach(const std::string& name) {
    // Attaching a name a second time replaces the earlier port, and references to that one become
    // invalid.
    auto& p = pty[name];
    p = std::make_unique<PtyPort>(folder, name);
    return *p;
  }
  std::vector<std::string> messageTexts() const {
    std::vector<std::string> out;
    for (const auto& m : ui.messages()) out.push_back(m.text + " / " + m.caption);
    return out;
  }
  // Copies without a length check: the text and its NUL must fit the field.
  static void SetText(char* field, const char* text) { std::strcpy(field, text); }

  std::filesystem::path folder;
  ScriptedUi ui;
  RecordingPrinters printers;
  std::unique_ptr<DevicePorts> ports;
  TestServices sys;
  // Declared after the services it uses, so it is destroyed before them.
  std::unique_ptr<Terminal> term;
  std::map<std::string, std::unique_ptr<PtyPort>> pty;
};

using B = std::vector<unsigned char>;

}  // namespace orvo::testing
