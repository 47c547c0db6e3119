// Logon: operator stepping, the keypad, the password rule, and what a logon leaves behind.
#include "serverlink/logon.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "doubles/fixed_clock.h"
#include "doubles/scripted_ui.h"
#include "doubles/temp_folder.h"
#include "doubles/test_services.h"
#include "platform/system/clock.h"
#include "serverlink/logon_dialog.h"
#include "serverlink/record_text.h"
#include "serverlink/terminal.h"

namespace orvo {
namespace {

// Each test queues a handler for the modal dialog "pasbo2", starts a logon on a real Terminal and
// then checks what was left behind. The handler plays the operator while the call is running: it
// presses buttons, types, and reads the fields back. RunLogon shows one dialog and returns its
// result, Logon adds the log entry, caption and menu refresh, and LogonUntilLoggedOn reopens the
// dialog after a refusal. The window callbacks only record what they receive, so captions and
// counters show how often the main window was touched.
class LogonTest : public ::testing::Test {
 protected:
  // Whatever problem the scripted UI reports through this callback becomes a failure of the
  // running test.
  LogonTest() : ui([](const std::string& f) { ADD_FAILURE() << f; }) {
    sys.ui = &ui;
    sys.clock = &clock;
    sys.folder = folder.path();
    // The Terminal is built here and not as a plain member because it takes sys, whose pointers
    // and folder are set in the lines just above.
    t = std::make_unique<Terminal>(sys);
    // Names are indexed from operator number minus one but passwords by the number itself, so
    // operatorNames[1] "Manager" belongs with passwords[2] "1234".
    WriteText(t->live.operatorNames[0], "Administrator");
    WriteText(t->live.operatorNames[1], "Manager");
    WriteText(t->live.operatorNames[2], "Alice");
    WriteText(t->live.operatorNames[98], "Zed");
    WriteText(t->live.passwords[2], "1234");  // slot n is operator n
    WriteText(t->live.passwords[3], "987654321");
    window.setCaption = [this](std::string_view c) { captions.emplace_back(c); };
    window.refreshMenu = [this] { ++menuRefreshes; };
    window.focusEntry = [this] { ++entryFocus; };
  }

  // Binary mode keeps each "\r\n" as written, so the tests can compare line ends exactly. A log
  // that does not exist reads as an empty string.
  std::string log() const {
    std::ifstream in(folder.path() / "bun4.dat", std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  // A nonzero entry takes the operator out of the Up and Down stepping; the index is the operator
  // number minus one.
  void leaveOut(int op) { t->live.logonListAndFont[op - 1] = 1; }

  // Scripts one logon dialog: Down `downs` times, the password typed, OK.
  void script(int downs, std::string password) {
    // Both values are captured by copy because the handler runs later, when the dialog opens and
    // script() has already returned. Stepping starts at operator 1, so one Down selects operator
    // 2.
    ui.onModal("pasbo2", [downs, password](ScriptedDialog& d) {
      for (int i = 0; i < downs; ++i) d.press(pasbo2::kDown);
      d.type(pasbo2::kPassword, password);
      d.press(1);
    });
  }

  // Members are destroyed in reverse order, so the Terminal goes first and the folder, UI and
  // clock that sys refers to outlive it. Keep t below them.
  testing_support::TempFolder folder;
  ScriptedUi ui;
  FixedClock clock{LocalTime{2026, 12, 17, 9, 5, 0, 4}};
  TestServices sys;
  std::unique_ptr<Terminal> t;
  LogonWindow window;
  std::vector<std::string> captions;
  int menuRefreshes = 0, entryFocus = 0;
};

TEST_F(LogonTest, UpAndDownWrapAndSkipOperatorsLeftOut) {
  // A reference, so every later leaveOut() is seen by the calls that follow.
  const ParametersRecord& p = t->live;
  EXPECT_EQ(PreviousListedOperator(p, 1), 99);
  EXPECT_EQ(NextListedOperator(p, 99), 1);
  leaveOut(99);
  leaveOut(98);
  leaveOut(2);
  // Going up from 1 wraps to 99, passes 99 and 98, and stops at 97. Going down from 97 passes the
  // same two and wraps to 1, and from 1 it passes 2 and stops at 3.
  EXPECT_EQ(PreviousListedOperator(p, 1), 97);
  EXPECT_EQ(NextListedOperator(p, 97), 1);
  EXPECT_EQ(NextListedOperator(p, 1), 3);
  // Nobody listed at all: the selection stays where it is.
  for (int op = 1; op <= 99; ++op) leaveOut(op);
  EXPECT_EQ(PreviousListedOperator(p, 1), 1);
  EXPECT_EQ(NextListedOperator(p, 42), 42);
}

TEST_F(LogonTest, DialogShowsOperatorOneEvenWhenLeftOutAndStepsWithItsName) {
  leaveOut(1);
  ui.onModal("pasbo2", [](ScriptedDialog& d) {
    EXPECT_EQ(d.text(pasbo2::kOperator), "1 Administrator");
    EXPECT_EQ(d.text(pasbo2::kPassword), "");
    EXPECT_EQ(d.focused(), pasbo2::kPassword);
    d.press(pasbo2::kUp);
    EXPECT_EQ(d.text(pasbo2::kOperator), "99 Zed");
    d.press(pasbo2::kDown);
    EXPECT_EQ(d.text(pasbo2::kOperator), "2 Manager");  // 1 is left out
    EXPECT_EQ(d.focused(), pasbo2::kPassword);
    d.press(pasbo2::kKey1);
    d.press(pasbo2::kKey2);
    d.press(pasbo2::kKey3);
    d.press(pasbo2::kKey4);
    d.press(pasbo2::kKey5);
    d.press(pasbo2::kErase);
    EXPECT_EQ(d.text(pasbo2::kPassword), "1234");
    d.press(1);
  });
  EXPECT_EQ(RunLogon(*t, window), LogonResult::kLoggedOn);
  EXPECT_EQ(+t->live.operatorNumber, 2);
}

TEST_F(LogonTest, KeypadDigitsAndClear) {
  ui.onModal("pasbo2", [](ScriptedDialog& d) {
    const int keys[] = {pasbo2::kKey0, pasbo2::kKey1, pasbo2::kKey2, pasbo2::kKey3, pasbo2::kKey4,
                        pasbo2::kKey5, pasbo2::kKey6, pasbo2::kKey7, pasbo2::kKey8, pasbo2::kKey9};
    for (int k : keys) d.press(k);
    // The field is read nine characters at a time: the tenth digit replaces the last one.
    EXPECT_EQ(d.text(pasbo2::kPassword), "0123456789");
    d.press(pasbo2::kClear);
    EXPECT_EQ(d.text(pasbo2::kPassword), "");
    d.press(pasbo2::kErase);  // nothing to remove
    EXPECT_EQ(d.text(pasbo2::kPassword), "");
    d.press(1);
  });
  EXPECT_EQ(RunLogon(*t, window), LogonResult::kLoggedOn);  // operator 1, empty password
}

TEST_F(LogonTest, GoodLogonSetsOperatorTimeLogAndCaption) {
  script(1, "1234");
  EXPECT_TRUE(Logon(*t, window));
  EXPECT_EQ(+t->live.operatorNumber, 2);
  // The expected parts come from the fixed clock, 17 December 2026 at 09:05. The record holds
  // plain numbers, while the log line below pads hour and minute to two digits.
  EXPECT_EQ(t->live.timeLong(kLogonMinute), 5);
  EXPECT_EQ(t->live.timeLong(kLogonHour), 9);
  EXPECT_EQ(t->live.timeLong(kLogonDay), 17);
  EXPECT_EQ(t->live.timeLong(kLogonMonth), 12);
  EXPECT_EQ(t->live.timeLong(kLogonYear), 2026);
  EXPECT_EQ(log(), "\r\n09:05 17/12/2026  User 2, Manager, logged on.\r\n");
  ASSERT_EQ(captions.size(), 1u);
  EXPECT_EQ(captions[0], "Orvo Retail    Assoc: 2, Manager");
  EXPECT_EQ(menuRefreshes, 1);
  EXPECT_EQ(entryFocus, 1);
  EXPECT_TRUE(ui.messages().empty());
}

TEST_F(LogonTest, PasswordRule) {
  struct Case {
    int downs;
    const char* typed;
    bool ok;
  } cases[] = {
      {0, "", true},  // empty stored password matches an empty entry
      {0, "1", false},        {1, "", false},
      {1, "123", false},      {1, "12345", false},      // compared whole, not as a prefix
      {2, "987654321", true}, {2, "9876543210", true},  // only the first nine characters count
      {2, "98765432", false},
  };
  // All cases share one terminal. Two Downs must reach operator 3 again even after operator 3 has
  // just logged on, so each dialog has to start at operator 1 and not at the current operator.
  for (const Case& c : cases) {
    script(c.downs, c.typed);
    EXPECT_EQ(RunLogon(*t, window), c.ok ? LogonResult::kLoggedOn : LogonResult::kRefused)
        << c.downs << " " << c.typed;
  }
}

// A till that has never been online has no passwords at all: nobody logs on until the
// server has sent them; once it has, an empty password is an operator's own again.
TEST_F(LogonTest, NoPasswordsEverReceivedOpensForNobody) {
  std::memset(t->live.passwords, 0, sizeof t->live.passwords);
  struct Case {
    bool received;
    const char* typed;
    LogonResult result;
  } cases[] = {
      {false, "", LogonResult::kRefused},
      {false, "1234", LogonResult::kRefused},
      {true, "", LogonResult::kLoggedOn},
      {true, "1234", LogonResult::kRefused},
  };
  for (const Case& c : cases) {
    const std::size_t before = ui.messages().size();
    t->passwordsReceived = c.received;
    script(1, c.typed);
    EXPECT_EQ(RunLogon(*t, window), c.result) << c.received << " " << c.typed;
    if (c.received) {
      EXPECT_EQ(ui.messages().size(), before);
      continue;
    }
    ASSERT_EQ(ui.messages().size(), before + 1);
    EXPECT_EQ(ui.messages().back().text,
              "Connect to the server once to receive the operators' passwords.");
    EXPECT_EQ(ui.messages().back().caption, "Logon");
  }

  // The logon loop asks how to go on before it shows a dialog nobody can pass.
  t->passwordsReceived = false;
  int exits = 0;
  window.exit = [&exits] { ++exits; };
  ui.answer("not received the operators' passwords", kAnswerCancel);
  EXPECT_FALSE(LogonUntilLoggedOn(*t, window));
  EXPECT_EQ(exits, 1);
  EXPECT_EQ(+t->live.operatorNumber, 2);  // from the one logon above
}

// Every state of the logon loop has a way out: Escape offers another try of the server or
// the exit; a till without passwords offers the Server dialog, another try, or the exit.
TEST_F(LogonTest, TheLogonLoopAlwaysOffersAWayOn) {
  struct Case {
    const char* name;
    bool passwords;        // the till holds passwords
    int escapes;           // logon dialogs left with Escape first
    int choiceAnswers[3];  // answers to the choice boxes, in order (0: none)
    bool serverGives;      // the Server dialog (or the second try) brings the passwords
    bool loggedOn;
    int exits, reconnects, serverDialogs;
  } cases[] = {
      {"escape, try again, log on", true, 1, {kAnswerOk}, false, true, 0, 2, 0},
      {"escape, exit", true, 1, {kAnswerCancel}, false, false, 1, 1, 0},
      {"no passwords, Server dialog, log on", false, 0, {kAnswerYes}, true, true, 0, 1, 1},
      {"no passwords, try again twice, exit",
       false,
       0,
       {kAnswerNo, kAnswerNo, kAnswerCancel},
       false,
       false,
       1,
       3,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedUi local([](const std::string& f) { ADD_FAILURE() << f; });
    sys.ui = &local;
    t->passwordsReceived = false;
    std::memset(t->live.passwords, 0, sizeof t->live.passwords);
    if (c.passwords) WriteText(t->live.passwords[2], "1234");
    int exits = 0, reconnects = 0, serverDialogs = 0;
    LogonWindow w = window;
    w.exit = [&exits] { ++exits; };
    w.reconnect = [&reconnects] {
      ++reconnects;
      return false;  // the server is down
    };
    w.serverDialog = [&, this] {
      ++serverDialogs;
      if (!c.serverGives) return false;
      WriteText(t->live.passwords[2], "1234");
      t->passwordsReceived = true;
      return true;
    };
    for (int answer : c.choiceAnswers)
      if (answer != 0) local.answer("Cancel: exit Orvo.", answer);
    for (int i = 0; i < c.escapes; ++i)
      local.onModal("pasbo2", [](ScriptedDialog& d) { d.escape(); });
    if (c.loggedOn)
      local.onModal("pasbo2", [](ScriptedDialog& d) {
        d.press(pasbo2::kDown);
        d.type(pasbo2::kPassword, "1234");
        d.press(1);
      });
    EXPECT_EQ(LogonUntilLoggedOn(*t, w), c.loggedOn);
    EXPECT_EQ(exits, c.exits);
    EXPECT_EQ(reconnects, c.reconnects);
    EXPECT_EQ(serverDialogs, c.serverDialogs);
    if (c.loggedOn) {
      EXPECT_EQ(+t->live.operatorNumber, 2);
    }
    sys.ui = &ui;
  }
}

TEST_F(LogonTest, WrongPinReopensWithOperatorOneAndEmptyFieldWithoutMessage) {
  script(2, "1111");
  ui.onModal("pasbo2", [](ScriptedDialog& d) {
    EXPECT_EQ(d.text(pasbo2::kOperator), "1 Administrator");
    EXPECT_EQ(d.text(pasbo2::kPassword), "");
    d.press(pasbo2::kDown);
    d.press(pasbo2::kDown);
    d.type(pasbo2::kPassword, "987654321");
    d.press(1);
  });
  EXPECT_TRUE(LogonUntilLoggedOn(*t, window));
  EXPECT_EQ(+t->live.operatorNumber, 3);
  EXPECT_TRUE(ui.messages().empty());
  EXPECT_TRUE(ui.sounds().empty());
  // Only the successful second attempt sets a caption; the refused one leaves the main window
  // alone.
  EXPECT_EQ(captions.size(), 1u);
}

TEST_F(LogonTest, UnwritableLogStillLogsOn) {
  std::filesystem::create_directory(folder.path() / "bun4.dat");  // cannot be opened as a file
  script(0, "");
  // The failed log write is reported in a message but does not undo the logon: the result is still
  // true and the caption is still set.
  EXPECT_TRUE(Logon(*t, window));
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_EQ(ui.messages()[0].text, "Data file: bun4.dat.");
  EXPECT_EQ(ui.messages()[0].caption, "Problem");
  EXPECT_EQ(ui.messages()[0].owner, Owner::kMainWindow);
  EXPECT_EQ(captions.size(), 1u);
}

TEST_F(LogonTest, DialogClosedByTheHostEndsTheLoop) {
  // Ending with 0 is neither a logon nor a refusal, so the loop gives up instead of reopening, and
  // the operator number stays 0.
  ui.onModal("pasbo2", [](ScriptedDialog& d) { d.end(0); });
  EXPECT_FALSE(LogonUntilLoggedOn(*t, window));
  EXPECT_EQ(+t->live.operatorNumber, 0);
}

TEST_F(LogonTest, CentredOverTheMainWindow) {
  ui.setMainWindowRect({100, 50, 1024, 712});
  int x = 0, y = 0, w = 0, h = 0;
  ui.onModal("pasbo2", [&](ScriptedDialog& d) {
    x = d.x();
    y = d.y();
    w = d.width();
    h = d.height();
    d.press(1);
  });
  RunLogon(*t, window);
  // The rectangle is x, y, width, height. A dialog 300 wide, for example, would start at 100 +
  // (1024 - 300) / 2 = 462.
  EXPECT_EQ(x, 100 + (1024 - w) / 2);
  EXPECT_EQ(y, 50 + (712 - h) / 2);
}

}  // namespace
}  // namespace orvo
