// The command table: the payment-dialog guard, empty first, permissions, toggles, unknown ids.
#include <gtest/gtest.h>

#include "shell/command_ids.h"
#include "shell/command_table.h"
#include "shell/entry_keys.h"
#include "shell/main_menu.h"
#include "shell_fixture.h"

namespace orvo::testing {
namespace {

// A stand-in payment dialog: field 1101 and one more control to hold the focus meanwhile.
DialogTemplate AmountDialog() {
  DialogTemplate tpl;
  tpl.name = "CashBox";
  Control amount;
  amount.kind = ControlKind::kEdit;
  amount.id = 1101;
  Control other;
  other.kind = ControlKind::kEdit;
  other.id = 1102;
  Control ok;
  ok.kind = ControlKind::kDefaultButton;
  ok.id = 1;
  tpl.controls = {amount, other, ok};
  return tpl;
}

// The template, the procedure and the Modeless are members because openPaymentDialog hands a raw
// pointer and a reference on to the terminal, which must stay good for the rest of the test body.
// modeless is declared last, so it is destroyed before the procedure and the template it was
// opened with.
class DispatchTest : public ShellTest {
 protected:
  void openPaymentDialog() {
    modeless = ui.openModeless(tpl, proc);
    t().openPaymentDialog(modeless.get(), proc);
    // The focus is parked on 1102 last, so that finding it on 1101 later proves a command moved
    // it.
    ui.modeless("CashBox")->focus(1102);
  }
  int dialogFocus() { return ui.modeless("CashBox")->focused(); }

  DialogTemplate tpl = AmountDialog();
  DialogProc proc;
  std::unique_ptr<Modeless> modeless;
};

TEST_F(DispatchTest, OpenPaymentDialogTakesTheGuardedCommandsFocusOnly) {
  // A category that kCategory0 + 7 or kNextCategory would change if either got past the guard; it
  // is read again after the loop.
  t().live.setOptionLong(kOptCategory, 4);
  openSale();
  int logons = 0;
  // No logon is scripted: a logon dialog would fail the test.
  openPaymentDialog();

  for (int id : {cmd::kCash,
                 cmd::kCategory0 + 7,
                 cmd::kLogOff,
                 cmd::kNextCategory,
                 cmd::kAddItem,
                 cmd::kEmptyBasket,
                 cmd::kTradeToggle,
                 cmd::kVoid,
                 cmd::kRepeat,
                 cmd::kItemButton0,
                 cmd::kTerminalSummary,
                 cmd::kPrintActivitySummary,
                 cmd::kTillReconciliation,
                 cmd::kTillCloseout,
                 cmd::kPettyCash,
                 cmd::kDisplayLog,
                 cmd::kDisplayPreviousLog,
                 cmd::kPrintLogToday,
                 cmd::kPrintLogFromDay,
                 cmd::kPrintLogFile,
                 cmd::kPrintOldLog}) {
    // Reset for each id, otherwise the 1101 left by the previous command would make this one pass.
    ui.modeless("CashBox")->focus(1102);
    // A command that is held off still counts as handled: the result is true, unlike the false
    // that unknown ids give.
    EXPECT_TRUE(DispatchCommand(s(), id));
    EXPECT_EQ(dialogFocus(), 1101) << id;
  }
  // The state each held-off command would have touched: the category, the sale (kEmptyBasket,
  // kLogOff), the trade prices (kTradeToggle) and the calls to the server.
  EXPECT_EQ(t().live.optionLong(kOptCategory), 4);
  EXPECT_EQ(logons, 0);
  EXPECT_TRUE(saleOpen());
  EXPECT_TRUE(server.lookups.empty());
  EXPECT_EQ(t().live.option(kOptTradePrices), 0);
  EXPECT_TRUE(server.pageCalls.empty());
  EXPECT_TRUE(ui.dialogs().size() == 1);  // only the payment dialog itself

  // F9 from the keyboard: with the flag at 2 the key only types into the edit.
  EXPECT_FALSE(EntryKeyDown(s(), Key::kF9, false));
  EXPECT_EQ(logons, 0);
}

// All nine ids are checked for Guard::kNo in the table, but just three are run, with their effects
// counted while the payment dialog stays open.
TEST_F(DispatchTest, OpenPaymentDialogLeavesUnguardedCommandsActing) {
  openPaymentDialog();
  for (int id : {cmd::kDrawer, cmd::kPayCheque, cmd::kAbout, cmd::kExit, cmd::kHelp,
                 cmd::kUsingHelp, cmd::kInitializeConfig, cmd::kCalendar, cmd::kExitPrintLog}) {
    ASSERT_NE(FindCommand(id), nullptr) << id;
    EXPECT_EQ(FindCommand(id)->guard, Guard::kNo) << id;
  }
  ui.onModal("103", [](ScriptedDialog& d) { d.press(1); });
  DispatchCommand(s(), cmd::kAbout);
  DispatchCommand(s(), cmd::kHelp);  // no orvh.chm in the folder
  DispatchCommand(s(), cmd::kExit);
  // Entry 0 is the payment dialog, so the About box must be entry 1; the ASSERT keeps that index
  // within range.
  ASSERT_EQ(ui.dialogs().size(), 2u);
  EXPECT_EQ(ui.dialogs()[1].name, "103");
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_EQ(ui.messages()[0].caption, "Problem");
  EXPECT_TRUE(view.closed);
  // Afterwards the focus goes back to the payment dialog, not to the entry box.
  EXPECT_EQ(dialogFocus(), 1101);
}

// An empty-first command discards the open sale before it acts; one with nothing behind it
// yet changes nothing, the sale included.
TEST_F(DispatchTest, EmptyFirstCommandsDiscardTheOpenSale) {
  const int emptyFirst[] = {cmd::kServer,
                            cmd::kLogOff,
                            cmd::kTillCloseout,
                            cmd::kTillReconciliation,
                            cmd::kTerminalSummary,
                            cmd::kDisplayLog,
                            cmd::kPettyCash,
                            cmd::kFindBySku,
                            cmd::kAddCustomer,
                            cmd::kAmendCustomer,
                            cmd::kPrintActivitySummary,
                            cmd::kDisplayPreviousLog};
  int logons = 0;
  scriptLogons(1, logons);  // Log off asks for a logon
  ui.onModal("editserver", [](ScriptedDialog& d) { d.press(2); });
  // Counts the listed commands that have an action, so that the loop cannot pass with a table full
  // of empty entries.
  int acting = 0;
  ui.onModal("810", [](ScriptedDialog& d) { d.press(2); });
  ui.onModal("809", [](ScriptedDialog& d) { d.press(1); });
  ui.onModal("STATUS", [](ScriptedDialog& d) { d.press(1); });
  ui.onModal("logedit", [](ScriptedDialog& d) { d.press(1); });
  ui.onModal("editbox", [](ScriptedDialog& d) { d.press(2); });  // petty cash
  // The prompts of Find by SKU and Amend are cancelled; Add asks the server for a number
  // first, which this one cannot give. (The cash box then keeps the searches that follow it
  // from opening at all.)
  ui.onModal("editbox", [](ScriptedDialog& d) { d.press(2); });
  ui.onModal("edit2box", [](ScriptedDialog& d) { d.press(2); });
  // The sale is opened anew on each round, because the command before may have discarded it. Each
  // id in the list has to be in the table, as the result of FindCommand is dereferenced at once.
  for (int id : emptyFirst) {
    ASSERT_TRUE(FindCommand(id)->emptyFirst) << id;
    // Decides what to expect: with an action the sale must be gone afterwards, with a null action
    // it must still be open even though emptyFirst is set.
    const bool hasAction = FindCommand(id)->action != nullptr;
    acting += hasAction;
    openSale();
    DispatchCommand(s(), id);
    EXPECT_EQ(saleOpen(), !hasAction) << id;
  }
  EXPECT_GE(acting, 2);  // Server and Log off
  // The opposite case: these leave the sale alone. kCash has to stay first, since the ids after it
  // count on its box being open.
  for (int id :
       {cmd::kCash, cmd::kFindItem, cmd::kFindCustomer, cmd::kAssociateCustomer, cmd::kTendered}) {
    openSale();
    DispatchCommand(s(), id);
    EXPECT_TRUE(saleOpen()) << id;
  }
}

// A member of 2 shuts out operators above 2; with another value everybody may act. Member 2 with
// operator 2 is permitted, member 2 with operator 3 is not, and member 3 with operator 50 is.
TEST_F(DispatchTest, PermissionMembersAtTwoReserveCommandsForOperatorsOneAndTwo) {
  struct Case {
    int id;
    // Tells which setter the member needs: true for the 64-bit setOption, false for the 32-bit
    // setOptionLong.
    bool hyper;
    int element;
  };
  const Case cases[] = {{cmd::kTradeToggle, true, kOptTradeSwitchGuard},
                        {cmd::kAddDiscount, true, kOptDiscountGuard},
                        {cmd::kPriceAdjust, true, kOptAdjustPriceGuard},
                        {cmd::kRefund, false, kOptRefundGuard}};
  for (const Case& c : cases) {
    const Permission p = FindCommand(c.id)->permission;
    // The neighbours 0, 1 and 3 show that the rule is "equal to 2" and not "at least 2" or "not
    // zero".
    for (std::int64_t member : {0, 1, 2, 3}) {
      if (c.hyper)
        t().live.setOption(c.element, member);
      else
        t().live.setOptionLong(c.element, static_cast<std::int32_t>(member));
      for (std::int64_t op : {1, 2, 3, 50}) {
        t().live.operatorNumber = op;
        EXPECT_EQ(Permitted(s(), p), op <= 2 || member != 2)
            << c.id << " member " << member << " op " << op;
      }
    }
  }
  // A 64-bit member must be exactly 2: a high half set is no reservation.
  t().live.setOption(kOptTradeSwitchGuard, (std::int64_t{1} << 32) | 2);
  // The member is now 4294967298, whose low 32 bits are 2, so a comparison cut down to 32 bits
  // would wrongly refuse operator 3.
  t().live.operatorNumber = 3;
  EXPECT_TRUE(Permitted(s(), FindCommand(cmd::kTradeToggle)->permission));
}

TEST_F(DispatchTest, RefusedRefundShowsNothingAndKeepsTheSale) {
  t().live.setOptionLong(kOptRefundGuard, 2);
  t().live.operatorNumber = 3;
  openSale();
  // Taken after openSale, so that focus calls made while the sale was being opened do not count
  // for the refused command.
  const int focusBefore = view.entryFocus;
  DispatchCommand(s(), cmd::kRefund);
  EXPECT_GT(view.entryFocus, focusBefore);  // the entry box has the focus again
  EXPECT_TRUE(ui.messages().empty());
  EXPECT_TRUE(ui.dialogs().empty());
  EXPECT_TRUE(ui.sounds().empty());
  EXPECT_TRUE(saleOpen());
}

TEST_F(DispatchTest, RefusedTradeToggleIsSilent) {
  t().live.setOption(kOptTradeSwitchGuard, 2);
  t().live.operatorNumber = 3;
  DispatchCommand(s(), cmd::kTradeToggle);
  EXPECT_EQ(t().live.option(kOptTradePrices), 0);
  EXPECT_TRUE(ui.messages().empty());
  EXPECT_TRUE(ui.sounds().empty());

  // The guard member is still 2; changing the operator from 3 to 2 is enough to let the toggle
  // through. It switches between 0 and 2, not 0 and 1.
  t().live.operatorNumber = 2;
  DispatchCommand(s(), cmd::kTradeToggle);
  EXPECT_EQ(t().live.option(kOptTradePrices), 2);
  DispatchCommand(s(), cmd::kTradeToggle);
  EXPECT_EQ(t().live.option(kOptTradePrices), 0);
}

// The two items read their options in opposite senses: kTransferPictures is checked while its
// option is 1, kTendered while kOptSkipSummary is not 1. MenuItemChecked works the mark out from
// the options, whereas view.checks holds what the dispatch sent to the menu.
TEST_F(DispatchTest, MenuTogglesAndTheirCheckMarks) {
  t().live.setOption(kOptTransferPictures, 1);
  t().live.setOption(kOptSkipSummary, 1);
  EXPECT_TRUE(MenuItemChecked(t().live, cmd::kTransferPictures));
  EXPECT_FALSE(MenuItemChecked(t().live, cmd::kTendered));

  DispatchCommand(s(), cmd::kTransferPictures);
  EXPECT_EQ(t().live.option(kOptTransferPictures), 0);
  EXPECT_FALSE(view.checks[cmd::kTransferPictures]);
  DispatchCommand(s(), cmd::kTransferPictures);
  EXPECT_EQ(t().live.option(kOptTransferPictures), 1);
  EXPECT_TRUE(view.checks[cmd::kTransferPictures]);

  DispatchCommand(s(), cmd::kTendered);  // 1 -> 0, checked
  EXPECT_EQ(t().live.option(kOptSkipSummary), 0);
  EXPECT_TRUE(view.checks[cmd::kTendered]);
  EXPECT_TRUE(MenuItemChecked(t().live, cmd::kTendered));
  t().live.setOption(kOptSkipSummary, 5);  // any value but 1 -> 1, unchecked
  DispatchCommand(s(), cmd::kTendered);
  EXPECT_EQ(t().live.option(kOptSkipSummary), 1);
  EXPECT_FALSE(view.checks[cmd::kTendered]);
}

// An id outside the table returns false and, unlike a refused command, does not touch the focus:
// the counter stays at 0.
TEST_F(DispatchTest, UnknownIdsGoToTheDefaultProcedure) {
  for (int id : {0, 103, 106, 1001, 1099, 2400, 2411, 2443, 2519, 3001, 3008}) {
    EXPECT_FALSE(DispatchCommand(s(), id)) << id;
  }
  EXPECT_EQ(view.entryFocus, 0);
}

TEST_F(DispatchTest, EveryMenuItemIsACommandOfTheTable) {
  int items = 0;
  for (const Menu& m : MainMenu()) {
    for (const MenuItem& item : m.items) {
      // Separators carry no command, so they are neither looked up nor counted in the 40. Adding
      // or removing a menu item means changing that number.
      if (item.separator()) continue;
      ++items;
      EXPECT_NE(FindCommand(item.id), nullptr) << item.text;
    }
  }
  EXPECT_EQ(items, 40);
  EXPECT_TRUE(MainMenu().back().rightAligned);
}

TEST_F(DispatchTest, CommandsPutTheFocusBackIntoTheEntryBox) {
  ui.onModal("editbox", [](ScriptedDialog& d) { d.press(2); });
  DispatchCommand(s(), cmd::kFindItem);
  // entryFocus counts the calls, so 1 means that the focus was put back exactly once after the
  // prompt was cancelled.
  EXPECT_EQ(view.entryFocus, 1);
}

TEST_F(DispatchTest, LogOffSetsTheCaptionAndAsksUntilSomeoneLogsOn) {
  int attempts = 0;
  scriptLogons(3, attempts);
  openSale();
  DispatchCommand(s(), cmd::kLogOff);
  EXPECT_FALSE(saleOpen());
  EXPECT_EQ(attempts, 3);
  // Checked before front(), which must not be called on an empty list. The first caption is the
  // one compared, as later ones may follow once somebody has logged on.
  ASSERT_FALSE(view.captions.empty());
  EXPECT_EQ(view.captions.front(), "Orvo Retail");
}

}  // namespace
}  // namespace orvo::testing
