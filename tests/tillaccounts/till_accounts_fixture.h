// A temporary working folder with scripted dialogs and a fixed clock for the till-accounts
// tests.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "doubles/fixed_clock.h"
#include "doubles/scripted_ui.h"
#include "doubles/temp_folder.h"
#include "doubles/test_services.h"
#include "platform/system/clock.h"
#include "platform/system/date_format.h"
#include "platform/system/work_files.h"
#include "tillaccounts/activity_log.h"

namespace orvo {

class TillAccountsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(folder_.path().empty());
    sys.folder = folder_.path();
    sys.ui = &ui;
    sys.clock = &clock;
    sys.dates = &dates;
  }
  std::string Log() {
    auto r = ReadWholeFile(sys.file(kLogFile));
    return r.ok() ? *r : std::string("<none>");
  }
  // The messages shown so far as "caption: text".
  std::vector<std::string> Messages() const {
    std::vector<std::string> out;
    for (const auto& m : ui.messages()) out.push_back(m.caption + ": " + m.text);
    return out;
  }

  ScriptedUi ui{[](const std::string& m) { ADD_FAILURE() << m; }};
  FixedClock clock{LocalTime{2026, 12, 17, 9, 5, 30, 4}};
  EnglishDateFormatter dates;
  testing_support::TempFolder folder_;
  TestServices sys;
};

}  // namespace orvo
