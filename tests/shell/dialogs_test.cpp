// The small shared dialogs: their limits, what Cancel leaves, and their fixed texts.
#include <gtest/gtest.h>

#include "doubles/scripted_ui.h"
#include "platform/base/utf8_text.h"
#include "shell/small_dialogs.h"

namespace orvo {
namespace {

// Each test scripts the next dialog by its template name, calls the box function and then checks
// the return value and the strings it passed in. Button 1 is OK and gives 1; button 2 and Escape
// cancel and give 0.
class DialogsTest : public ::testing::Test {
 protected:
  // Complaints of the scripted interface arrive here. ADD_FAILURE marks the test as failed but
  // lets it run on.
  ScriptedUi ui{[](const std::string& m) { ADD_FAILURE() << m; }};
};

TEST_F(DialogsTest, PromptBoxKeepsThirtyFourCharacters) {
  // The string serves both ways: it brings in the question and, after OK, carries out the answer.
  std::string prompt = "Find in SKUs:";
  ui.onModal("editbox", [](ScriptedDialog& d) {
    EXPECT_EQ(d.text(1600), "Find in SKUs:");
    EXPECT_EQ(d.text(1101), "preset");
    EXPECT_EQ(d.focused(), 1101);
    // Forty characters go in and the first 34 come back, so the limit applies to the result even
    // when the field itself held more.
    d.setText(1101, std::string(40, 'x'));
    d.press(1);
  });
  EXPECT_EQ(PromptBox(ui, prompt, "preset"), 1);
  EXPECT_EQ(prompt, std::string(34, 'x'));

  // On Cancel the typed date is dropped and the string still holds the question, so a caller must
  // look at the return value before using it as an answer.
  prompt = "Enter day (DD/MM/YYYY):";
  ui.onModal("editbox", [](ScriptedDialog& d) {
    d.setText(1101, "17/12/2026");
    d.press(2);
  });
  EXPECT_EQ(PromptBox(ui, prompt, ""), 0);
  EXPECT_EQ(prompt, "Enter day (DD/MM/YYYY):");
  // Escape has to give the same result as the Cancel button.
  ui.onModal("editbox", [](ScriptedDialog& d) { d.escape(); });
  EXPECT_EQ(PromptBox(ui, prompt, ""), 0);
  EXPECT_EQ(prompt, "Enter day (DD/MM/YYYY):");
}

TEST_F(DialogsTest, LimitsCountCharactersNotBytes) {
  // Each accented letter takes two bytes in UTF-8, so a limit of 2 keeps four bytes. Counting
  // bytes would keep only the first letter.
  EXPECT_EQ(FirstChars("\xC3\xA9\xC3\xA9\xC3\xA9", 2), "\xC3\xA9\xC3\xA9");
  EXPECT_EQ(FirstChars("ab", 5), "ab");
  // One character of three bytes is kept whole and the "x" after it is dropped.
  EXPECT_EQ(FirstChars("\xE2\x82\xAC"
                       "x",
                       1),
            "\xE2\x82\xAC");
  EXPECT_EQ(FirstChars("a\xC3", 5), "a\xC3");  // a cut sequence is kept as it came
}

// Unlike the plain prompt box, this one takes its title and label as arguments and returns the
// text in a separate string.
TEST_F(DialogsTest, TitledPromptBox) {
  std::string key = "before", second = "b2";
  ui.onModal("edit2box", [](ScriptedDialog& d) {
    EXPECT_EQ(d.title(), "Find customer");
    EXPECT_EQ(d.text(1103), "Number / name");
    // The limit here is 29, so 35 typed characters lose the last six.
    d.setText(1101, std::string(35, 'K'));
    d.press(1);
  });
  EXPECT_EQ(TitledPromptBox(ui, "Find customer", "Number / name", key, second), 1);
  EXPECT_EQ(key, std::string(29, 'K'));
  // OK replaces the second string too: "b2" becomes empty, as nothing was entered for it.
  EXPECT_EQ(second, "");

  key = "before";
  ui.onModal("edit2box", [](ScriptedDialog& d) {
    d.setText(1101, "SMITH");
    d.press(2);
  });
  EXPECT_EQ(TitledPromptBox(ui, "Amend customer", "Number / name", key, second), 0);
  // Cancel leaves the key as the caller set it, and "SMITH" is dropped.
  EXPECT_EQ(key, "before");
}

TEST_F(DialogsTest, NoteBoxCutsToSeventyEight) {
  std::string note = "old";
  ui.onModal("PESTER", [](ScriptedDialog& d) {
    EXPECT_EQ(d.title(), "Add transaction note");
    EXPECT_EQ(d.focused(), 1101);
    // Two characters more than are kept: 80 go in and 78 come back.
    d.setText(1101, std::string(80, 'n'));
    d.press(1);
  });
  EXPECT_EQ(NoteBox(ui, note), 1);
  EXPECT_EQ(note, std::string(78, 'n'));
  // The note is now the 78 characters from the first call, and Cancel must not change them.
  ui.onModal("PESTER", [](ScriptedDialog& d) { d.press(2); });
  EXPECT_EQ(NoteBox(ui, note), 0);
  EXPECT_EQ(note, std::string(78, 'n'));
  bool found = false;
  // The notice may sit in any control of the template, so all are looked at, but its wording must
  // match exactly.
  for (const Control& c : NoteBoxTemplate().controls) {
    found |= c.text ==
             "The note must be added before the payment method is selected. 80 character limit.";
  }
  EXPECT_TRUE(found);
}

// The type number and the radio buttons are tied together: 0 is button 2600 and 2 is button 2601,
// both for the preset and for the result.
TEST_F(DialogsTest, ItemSearchBox) {
  ItemSearchChoice choice;
  ui.onModal("picbox", [](ScriptedDialog& d) {
    EXPECT_EQ(d.title(), "Item search");
    EXPECT_TRUE(d.checked(2601));
    EXPECT_FALSE(d.checked(2600));
    d.setText(1101, std::string(40, 's'));
    d.press(2600);
    d.press(1);
  });
  // Starts from type 2 and switches to 0. The text is cut from 40 characters to 38, and the
  // default stays untouched because 2800 was not ticked.
  EXPECT_EQ(ItemSearchBox(ui, 2, choice), 1);
  EXPECT_EQ(choice.text, std::string(38, 's'));
  EXPECT_EQ(choice.type, 0);
  EXPECT_FALSE(choice.keepAsDefault);

  ui.onModal("picbox", [](ScriptedDialog& d) {
    EXPECT_TRUE(d.checked(2600));
    d.press(2601);
    d.press(2800);
    d.press(1);
  });
  // The other direction, from 0 to 2, now with 2800 ticked, which is what sets keepAsDefault.
  EXPECT_EQ(ItemSearchBox(ui, 0, choice), 1);
  EXPECT_EQ(choice.type, 2);
  EXPECT_TRUE(choice.keepAsDefault);

  // Emptied first, so that the text found after Cancel cannot be left over from the earlier calls.
  choice = {};
  ui.onModal("picbox", [](ScriptedDialog& d) {
    d.setText(1101, "x");
    d.press(2);
  });
  EXPECT_EQ(ItemSearchBox(ui, 0, choice), 0);
  EXPECT_EQ(choice.text, "");
}

TEST_F(DialogsTest, CalendarAndAbout) {
  ui.onModal("822", [](ScriptedDialog& d) {
    EXPECT_EQ(d.title(), "Calendar");
    EXPECT_TRUE(d.has(2409));
    d.press(1);
  });
  // The calendar returns no date here, only 1 for OK and 0 for Escape.
  EXPECT_EQ(CalendarBox(ui), 1);
  ui.onModal("822", [](ScriptedDialog& d) { d.escape(); });
  EXPECT_EQ(CalendarBox(ui), 0);

  ui.onModal("103", [](ScriptedDialog& d) {
    EXPECT_EQ(d.title(), "Orvo Client");
    d.escape();
  });
  AboutBox(ui);
  const DialogTemplate& about = AboutTemplate();
  EXPECT_EQ(about.font, "Times New Roman");
  // The texts are collected first so that each can be looked for without regard to the order of
  // the controls.
  std::vector<std::string> texts;
  for (const Control& c : about.controls) texts.push_back(c.text);
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Release 248.02"), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "February 2016"), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "143"), texts.end());
}

}  // namespace
}  // namespace orvo
