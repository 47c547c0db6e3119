// The entry box: Enter, the Ctrl rule, code entry mode, the key table and the keypad.
#include <gtest/gtest.h>

#include "shell/command_ids.h"
#include "shell/command_table.h"
#include "shell/entry_box.h"
#include "shell/entry_keys.h"
#include "shell_fixture.h"

namespace orvo::testing {
namespace {

using EntryTest = ShellTest;

TEST_F(EntryTest, EnterInAnEmptyBoxOpensTheItemSearch) {
  std::string searched;
  int type = -1;
  // The hook stands in for the search itself. It notes what it was asked and answers with item 42,
  // which must then be the number looked up at the server.
  s().hooks.itemSearchForSale = [&](Terminal&, const std::string& text, int ty) {
    searched = text;
    type = ty;
    return std::int64_t{42};
  };
  ui.onModal("picbox", [](ScriptedDialog& d) {
    d.type(1101, "cola");
    // Button 2601 stands for search type 2, the value that the hook has to receive.
    d.press(2601);
    d.press(1);
  });
  // The entry holds its text together with the line end that Enter leaves in it. EntryChanged is
  // then called as for a change of the box, its second argument telling whether Ctrl is down.
  view.entry = "\r\n";
  EntryChanged(s(), false);
  EXPECT_EQ(searched, "cola");
  EXPECT_EQ(type, 2);
  EXPECT_EQ(server.lookups, (std::vector<Lookup>{{-1, "42"}}));
  EXPECT_EQ(view.entry, "");
  EXPECT_EQ(t().live.optionLong(kOptSearchType), 0);  // "Keep search type" not ticked

  // Cancel adds nothing; the box is still cleared. A lone "\n" is Enter too.
  ui.onModal("picbox", [](ScriptedDialog& d) { d.press(2); });
  view.entry = "\n";
  EntryChanged(s(), false);
  // Still the one lookup from the first search.
  EXPECT_EQ(server.lookups.size(), 1u);
  EXPECT_EQ(view.entry, "");
}

TEST_F(EntryTest, KeepSearchTypeStoresTheDefault) {
  // The search starts with type 0. Choosing 2601 and ticking 2800 stores 2, and the second dialog
  // has to open with that choice.
  ui.onModal("picbox", [](ScriptedDialog& d) {
    EXPECT_TRUE(d.checked(2600));
    d.press(2601);
    d.press(2800);
    d.press(1);
  });
  view.entry = "\r\n";
  EntryChanged(s(), false);
  EXPECT_EQ(t().live.optionLong(kOptSearchType), 2);
  ui.onModal("picbox", [](ScriptedDialog& d) {
    EXPECT_TRUE(d.checked(2601));  // the stored default is selected
    d.press(1);
  });
  view.entry = "\r\n";
  EntryChanged(s(), false);
}

TEST_F(EntryTest, EnterAfterTextAddsIt) {
  view.entry = "abc\r\n";
  EntryChanged(s(), false);
  // The same text is entered twice, before and after the switch to code entry, so only the mode
  // can make the difference.
  t().live.setOptionLong(kOptCodeEntry, 2);
  view.entry = "abc\r\n";
  EntryChanged(s(), false);
  view.entry = "x\n";
  EntryChanged(s(), false);
  // A single byte of the code page, not UTF-8: 0xE9 has to become 0xC9 on the way to the server.
  view.entry = "caf\xe9\r\n";  // accented letters have capitals in the code page too
  EntryChanged(s(), false);
  // Not in code entry mode "abc" is item number 0; in it, the code "ABC".
  EXPECT_EQ(server.lookups, (std::vector<Lookup>{{-1, "0"}, {0, "ABC"}, {0, "X"}, {0, "CAF\xc9"}}));
  EXPECT_EQ(view.entry, "");
  EXPECT_GE(view.entryFocus, 3);
}

TEST_F(EntryTest, EnterAddsNothingWhileAPaymentDialogIsOpen) {
  openSale();
  // The flag alone is set, without a real dialog, because it is what the entry box has to obey.
  t().paymentDialogFlag = 2;
  // A full copy of the basket, so that the comparison below notices a change in any byte of the
  // record and not only a new line.
  const TransactionRecord before = t().basket;
  view.entry = "17\r\n";
  EntryChanged(s(), false);
  EXPECT_TRUE(server.lookups.empty());
  EXPECT_EQ(std::memcmp(&before, &t().basket, sizeof before), 0);
  // The entry is dropped silently.
  EXPECT_TRUE(ui.messages().empty());
}

TEST_F(EntryTest, TypingAndCtrl) {
  view.entry = "12";
  // Without a line end there is nothing to act on, so the text must stay as typed.
  EntryChanged(s(), false);  // ordinary typing
  EXPECT_EQ(view.entry, "12");
  view.entry = "12\r\n";
  EntryChanged(s(), true);  // Ctrl held: cleared, nothing added
  EXPECT_EQ(view.entry, "");
  EXPECT_TRUE(server.lookups.empty());
  // The cleared box must not be taken for an empty Enter, which would open the item search.
  EXPECT_TRUE(ui.dialogs().empty());
}

TEST_F(EntryTest, KeyTable) {
  struct Case {
    Key key;
    bool ctrl;
    int command;  // 0 = ordinary typing
  };
  // The letter keys act only with Ctrl. Without it they are ordinary typing, as are F10 and F11
  // and a key the table does not know.
  const Case cases[] = {
      {Key::kLeft, false, cmd::kPreviousCategory},
      {Key::kUp, false, cmd::kScrollBack},
      {Key::kRight, false, cmd::kNextCategory},
      {Key::kDown, false, cmd::kScrollForward},
      {Key::kF1, false, cmd::kHelp},
      {Key::kF2, false, cmd::kFindItem},
      {Key::kF3, false, cmd::kFindBySku},
      {Key::kF4, false, cmd::kFindCustomer},
      {Key::kF5, false, cmd::kCash},
      {Key::kF6, false, cmd::kCustomerCredit},
      {Key::kF7, false, cmd::kEft},
      {Key::kF8, false, cmd::kDrawer},
      {Key::kF9, false, cmd::kLogOff},
      {Key::kF10, false, 0},
      {Key::kF11, false, 0},
      {Key::kF12, false, cmd::kTerminalSummary},
      {Key::kA, true, cmd::kAddCustomer},
      {Key::kB, true, cmd::kAmendCustomer},
      {Key::kL, true, cmd::kDisplayLog},
      {Key::kR, true, cmd::kTillCloseout},
      {Key::kT, true, cmd::kTillReconciliation},
      {Key::kW, true, cmd::kBasketTable},
      {Key::kX, true, cmd::kSelectBySku},
      {Key::kR, false, 0},
      {Key::kT, false, 0},
      {Key::kA, false, 0},
      {Key::kX, false, 0},
      {Key::kOther, true, 0},
  };
  for (const Case& c : cases) {
    // A null pointer means that no command is bound, which the comparison below turns into 0.
    const EntryKeyBinding* b = FindEntryKey(c.key, c.ctrl);
    EXPECT_EQ(b ? b->command : 0, c.command) << static_cast<int>(c.key) << " ctrl " << c.ctrl;
    if (b) {
      // F5 is the only bound key here that does not ask for the focus to return to the entry box.
      EXPECT_EQ(b->refocus, c.key != Key::kF5);
    }
  }
}

TEST_F(EntryTest, KeysSendTheirCommands) {
  // Both dialogs are only opened and closed. What counts is that each key reached its command and
  // that the sale was discarded on the way.
  ui.onModal("810", [](ScriptedDialog& d) { d.press(2); });
  ui.onModal("809", [](ScriptedDialog& d) { d.press(1); });
  openSale();
  EXPECT_TRUE(EntryKeyDown(s(), Key::kR, true));  // till closeout: empty first
  EXPECT_FALSE(saleOpen());
  openSale();
  EXPECT_TRUE(EntryKeyDown(s(), Key::kT, true));  // till reconciliation: empty first
  EXPECT_FALSE(saleOpen());
  ASSERT_EQ(ui.dialogs().size(), 2u);
  EXPECT_EQ(ui.dialogs()[0].name, "810");
  EXPECT_EQ(ui.dialogs()[1].name, "809");
  openSale();
  // R without Ctrl is left to the edit control: false is returned and the sale stays.
  EXPECT_FALSE(EntryKeyDown(s(), Key::kR, false));
  EXPECT_TRUE(saleOpen());

  // 18 is the last category, so Right goes round to 0 and not on to 19.
  t().live.setOptionLong(kOptCategory, 18);
  // The server gets one page to hand out, as changing the category may ask for it.
  server.pages = {FakeServer::makePage(1, 8)};
  EXPECT_TRUE(EntryKeyDown(s(), Key::kRight, false));
  EXPECT_EQ(t().live.optionLong(kOptCategory), 0);
}

TEST_F(EntryTest, KeypadTypesIntoTheEntryBox) {
  view.entry = "1";
  // The digit keys have consecutive ids, so kKeypad0 + 7 types a 7 at the end of the entry: "1"
  // becomes "17".
  KeypadCommand(s(), cmd::kKeypad0 + 7);
  EXPECT_EQ(view.entry, "17");
  KeypadCommand(s(), cmd::kKeypadErase);
  EXPECT_EQ(view.entry, "1");
  KeypadCommand(s(), cmd::kKeypadErase);
  KeypadCommand(s(), cmd::kKeypadErase);  // erasing an empty box is harmless
  EXPECT_EQ(view.entry, "");
  // From here the keys go through the command table, which must lead to the same typing and
  // clearing.
  DispatchCommand(s(), cmd::kKeypad0 + 3);
  DispatchCommand(s(), cmd::kKeypadClear);
  EXPECT_EQ(view.entry, "");
}

TEST_F(EntryTest, KeypadTypesIntoTheOpenPaymentDialog) {
  // An amount field with id 1101 is all that the keypad needs to find in the dialog.
  DialogTemplate tpl;
  tpl.name = "CashBox";
  Control amount;
  amount.kind = ControlKind::kEdit;
  amount.id = 1101;
  tpl.controls = {amount};
  DialogProc proc;
  auto modeless = ui.openModeless(tpl, proc);
  // From here on the keypad has to type into the dialog.
  t().openPaymentDialog(modeless.get(), proc);
  // A mark in the entry box that must still be there at the end.
  view.entry = "5";

  // The digits are appended in order: 4, then 2, then 0 gives "420". Erase takes off the last one
  // and leaves "42", and Clear empties the field.
  DispatchCommand(s(), cmd::kKeypad0 + 4);
  DispatchCommand(s(), cmd::kKeypad0 + 2);
  DispatchCommand(s(), cmd::kKeypad0);
  ScriptedDialog* d = ui.modeless("CashBox");
  EXPECT_EQ(d->text(1101), "420");
  EXPECT_EQ(d->focused(), 1101);
  DispatchCommand(s(), cmd::kKeypadErase);
  EXPECT_EQ(d->text(1101), "42");
  DispatchCommand(s(), cmd::kKeypadClear);
  EXPECT_EQ(d->text(1101), "");
  EXPECT_EQ(view.entry, "5");  // the entry box is left alone
}

TEST_F(EntryTest, AddButtonAndItemButtons) {
  // No line end this time, since the Add button takes the text as it stands and clears the box
  // just as Enter does.
  view.entry = "17";
  DispatchCommand(s(), cmd::kAddItem);
  EXPECT_EQ(view.entry, "");
  // Button 2 now stands for item 99. Button 3 has no item on the page, so pressing it must not
  // cause a lookup.
  t().pageItems[2] = 99;
  DispatchCommand(s(), cmd::kItemButton0 + 2);
  DispatchCommand(s(), cmd::kItemButton0 + 3);  // empty button
  // The button's item reaches the server in the same form as a typed number, with -1 in the first
  // field.
  EXPECT_EQ(server.lookups, (std::vector<Lookup>{{-1, "17"}, {-1, "99"}}));

  ui.onModal("picbox", [](ScriptedDialog& d) { d.press(2); });
  DispatchCommand(s(), cmd::kAddItem);  // empty box: the item search
  EXPECT_EQ(ui.dialogs().back().name, "picbox");
}

}  // namespace
}  // namespace orvo::testing
