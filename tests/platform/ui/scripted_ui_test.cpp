// The scripted dialog host: scripts, records, control state and the failures it reports.
#include "doubles/scripted_ui.h"

#include <gtest/gtest.h>

namespace orvo {
namespace {

// The template the scripts run against. The last field of the two edits is the text limit: 5 cuts
// longer text, while 0 sets no limit.
DialogTemplate Box() {
  DialogTemplate t;
  t.name = "edit2box";
  t.title = "";
  t.w = 200;
  t.h = 80;
  t.controls = {
      {ControlKind::kEdit, 1101, "", 10, 10, 100, 12, kStyleNone, 5},
      {ControlKind::kEdit, 1102, "", 10, 30, 100, 12, kStyleNumber, 0},
      {ControlKind::kCheckBox, 2800, "Keep", 10, 50, 60, 10},
      {ControlKind::kRadioButton, 2600, "A", 80, 50, 30, 10, kStyleGroupStart},
      {ControlKind::kRadioButton, 2601, "B", 110, 50, 30, 10},
      {ControlKind::kComboBox, 4200, "", 10, 64, 60, 40, kStyleSorted},
      {ControlKind::kPushButton, 2400, "Later", 80, 64, 30, 12, kStyleDisabled},
      {ControlKind::kDefaultButton, 1, "OK", 120, 64, 30, 12},
      {ControlKind::kPushButton, 2, "Cancel", 160, 64, 30, 12},
  };
  return t;
}

// Copies what the dialog shows out on OK; counts the changes it was told of.
struct Proc : DialogProc {
  std::string got;
  int changes = 0, closes = 0;
  void opened(Dialog& d) override {
    d.setTitle("Find customer");
    d.addItem(4200, "b");
    d.addItem(4200, "a");
    d.setText(1101, "preset");  // no change notice for the procedure's own writes
  }
  void command(Dialog& d, int id) override {
    // 1103 is not in the template: reading it gives an empty string and reports nothing, so the
    // result ends in a bare bar.
    if (id == 1) got = d.text(1101) + "|" + d.text(1102) + "|" + d.text(1103);
    DialogProc::command(d, id);
  }
  void changed(Dialog&, int) override { ++changes; }
  void closed(Dialog&) override { ++closes; }
};

TEST(ScriptedUi, ModalScriptDrivesControlsById) {
  // This handler turns each reported problem into a test failure, so the test also proves that the
  // host found nothing to report.
  ScriptedUi ui([](const std::string& m) { ADD_FAILURE() << m; });
  Proc proc;
  // The script is stored here and runs inside runModal, after opened, which is why it sees the new
  // title and the preset text.
  ui.onModal("edit2box", [](ScriptedDialog& d) {
    EXPECT_EQ(d.title(), "Find customer");
    EXPECT_EQ(d.text(1101), "preset");
    EXPECT_EQ(d.items(4200), (std::vector<std::string>{"a", "b"}));  // sorted
    // type replaces what was there, so "preset" is gone and SMITHSON leaves SMITH.
    d.type(1101, "SMITHSON");                                        // cut to the limit of 5
    d.type(1102, "4.20");                                            // digits only
    d.press(2800);
    d.press(2601);
    d.choose(4200, 1);
    EXPECT_TRUE(d.checked(2800));
    EXPECT_TRUE(d.checked(2601));
    EXPECT_EQ(d.text(4200), "b");
    d.press(2600);
    EXPECT_FALSE(d.checked(2601));
    d.enter();
  });
  EXPECT_EQ(ui.runModal(Box(), proc, Owner::kMainWindow), 1);
  EXPECT_EQ(proc.got, "SMITH|420|");
  // One for each type and one for choose; pressing the check box and the radio buttons adds none.
  EXPECT_EQ(proc.changes, 3);
  EXPECT_EQ(proc.closes, 1);
  ASSERT_EQ(ui.dialogs().size(), 1u);
  EXPECT_TRUE(ui.dialogs()[0].modal);
}

TEST(ScriptedUi, FailuresAreReported) {
  // With no handler given, the failures are kept until takeFailures hands them over.
  ScriptedUi ui;
  Proc proc;
  // Nobody expected it: reported, and closed as Esc would.
  EXPECT_EQ(ui.runModal(Box(), proc, Owner::kMainWindow), 2);
  ui.onModal("edit2box", [](ScriptedDialog& d) {
    d.press(2400);  // disabled
    d.press(9999);  // not in the template
  });               // and left open
  EXPECT_EQ(ui.runModal(Box(), proc, Owner::kMainWindow), 2);
  // The answer fits the text, but a Yes/No box has no OK button, so using it is itself a failure.
  ui.answer("Yes or no", kAnswerOk);
  ui.messageBox(Owner::kNone, "Yes or no?", "Problem", Buttons::kYesNo, Icon::kNone);
  auto f = ui.takeFailures();
  // One from the first run, three from the second (disabled, not in the template, left open) and
  // one from the message box.
  ASSERT_EQ(f.size(), 5u);
  EXPECT_NE(f[0].find("unexpected modal dialog \"edit2box\""), std::string::npos);
  EXPECT_NE(f[1].find("disabled"), std::string::npos);
  EXPECT_NE(f[2].find("lacks"), std::string::npos);
  EXPECT_NE(f[3].find("left open"), std::string::npos);
  EXPECT_NE(f[4].find("not a button"), std::string::npos);
  // A proper run after all these: takeFailures has emptied the list, and earlier failures do not
  // spoil a later dialog.
  ui.onModal("edit2box", [](ScriptedDialog& d) { d.press(1); });
  EXPECT_EQ(ui.runModal(Box(), proc, Owner::kMainWindow), 1);
  EXPECT_TRUE(ui.takeFailures().empty());
}

TEST(ScriptedUi, LeftoverScriptsFailAtTheEnd) {
  // Declared outside the block because the host reports the unused script and answer as it is
  // destroyed, and the handler still writes here then.
  std::vector<std::string> seen;
  {
    ScriptedUi ui([&](const std::string& m) { seen.push_back(m); });
    ui.onModal("PESTER", [](ScriptedDialog&) {});
    ui.answer("Credit limit", kAnswerOk);
  }
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_NE(seen[0].find("PESTER"), std::string::npos);
  EXPECT_NE(seen[1].find("Credit limit"), std::string::npos);
}

TEST(ScriptedUi, MessageBoxesAreRecordedAndAnswered) {
  ScriptedUi ui([](const std::string& m) { ADD_FAILURE() << m; });
  ui.answer("Credit limit", kAnswerCancel);
  ui.answer("Refund", kAnswerNo);  // matched on the caption
  // Fits neither answer, so it gets the box's only button and leaves both answers waiting.
  EXPECT_EQ(ui.messageBox(Owner::kNone, "Orvo", "Problem", Buttons::kOk, Icon::kNone), kAnswerOk);
  EXPECT_EQ(ui.messageBox(Owner::kMainWindow, "Credit limit exceeded", "Problem",
                          Buttons::kOkCancel, Icon::kWarning),
            kAnswerCancel);
  EXPECT_EQ(ui.messageBox(Owner::kDialog, "Sure?", "Refund", Buttons::kYesNo, Icon::kQuestion),
            kAnswerNo);
  // An answer is used up by the first box it fits, so the same question asked again falls back to
  // Yes.
  EXPECT_EQ(ui.messageBox(Owner::kDialog, "Sure?", "Refund", Buttons::kYesNo, Icon::kQuestion),
            kAnswerYes);  // unscripted questions get their first button
  ASSERT_EQ(ui.messages().size(), 4u);
  const auto& m = ui.messages()[1];
  EXPECT_EQ(m.text, "Credit limit exceeded");
  EXPECT_EQ(m.caption, "Problem");
  EXPECT_EQ(m.owner, Owner::kMainWindow);
  EXPECT_EQ(m.buttons, Buttons::kOkCancel);
  EXPECT_EQ(m.answer, kAnswerCancel);
}

TEST(ScriptedUi, ModelessStaysOpenForTheTest) {
  ScriptedUi ui([](const std::string& m) { ADD_FAILURE() << m; });
  Proc proc;
  DialogTemplate t = Box();
  t.name = "CashBox";
  auto handle = ui.openModeless(t, proc);
  ASSERT_TRUE(handle->open());
  ScriptedDialog* d = ui.modeless("CashBox");
  ASSERT_NE(d, nullptr);
  // The handle and the lookup by name give the same object, so what the test types is what the
  // owner sees.
  EXPECT_EQ(&handle->dialog(), d);
  d->type(1101, "12");
  d->setBackground(1101, Rgb{255, 0, 0});
  EXPECT_EQ(d->background(1101), (Rgb{255, 0, 0}));
  d->press(1);
  EXPECT_FALSE(handle->open());
  EXPECT_EQ(ui.modeless("CashBox"), nullptr);
  EXPECT_EQ(proc.got, "12||");
  EXPECT_EQ(proc.closes, 1);
  // closed was called when OK ended the dialog, so letting go of the handle adds no second call.
  handle.reset();
  EXPECT_EQ(proc.closes, 1);

  auto second = ui.openModeless(t, proc);
  second.reset();  // the owner closing it
  EXPECT_EQ(proc.closes, 2);
  EXPECT_EQ(ui.modeless("CashBox"), nullptr);
}

TEST(ScriptedUi, SoundsWaitBoxesAndFiles) {
  ScriptedUi ui([](const std::string& m) { ADD_FAILURE() << m; });
  ui.play(kWaveAdded);
  ui.play(kWaveRejected);
  EXPECT_EQ(ui.sounds(), (std::vector<Wave>{kWaveAdded, kWaveRejected}));
  {
    auto w = ui.pleaseWait();
    EXPECT_TRUE(ui.pleaseWaitOpen());
  }
  EXPECT_FALSE(ui.pleaseWaitOpen());
  // Counts the boxes opened, not those still open.
  EXPECT_EQ(ui.pleaseWaitCount(), 1);
  ui.chooseFileAnswer("/tmp/receipt.bmp");
  EXPECT_EQ(ui.chooseFile("Logo", "*.bmp"), "/tmp/receipt.bmp");
  // The one answer has been used, so this acts as if nothing was chosen; both requests are still
  // recorded.
  EXPECT_EQ(ui.chooseFile("Logo", "*.bmp"), "");
  EXPECT_EQ(ui.fileDialogs().size(), 2u);
}

}  // namespace
}  // namespace orvo
