// The adjustment and basket-table commands through the command table: permissions, the
// guard while a dialog is open, the keypad typing into the open dialog, Ctrl+W.
#include <gtest/gtest.h>

#include "basket/adjust_templates.h"
#include "basket/basket.h"
#include "basket/money.h"
#include "serverlink/record_text.h"
#include "shell/command_ids.h"
#include "shell/command_table.h"
#include "shell/entry_keys.h"
#include "shell_fixture.h"

namespace orvo::testing {
namespace {

// Knows one item, so the dialogs' re-read finds it.
class OneItemServer : public FakeServer {
 public:
  // Returns Ok whether or not the item is known; an unknown one is told apart only by its zeroed
  // record. Each request is noted in lookups first.
  Status itemLookup(const ItemLookupRequest& req, ItemRecord& out) override {
    lookups.push_back({req.key, ReadText(req.text)});
    out = ReadText(req.text) == "5" ? item : ItemRecord{};
    return Status::Ok();
  }
  ItemRecord item{};
};

// Puts a server with one taxed item behind the shell and offers helpers to fill the basket and to
// see which modeless dialogs were opened.
class AdjustCommandsTest : public ShellTest {
 protected:
  AdjustCommandsTest() {
    services.server = &oneItem;
    oneItem.item.number = 5;
    WriteText(oneItem.item.description, "Soap");
    oneItem.item.retailPrice = 4.00f;
    oneItem.item.taxCode = kTax1And2;
    oneItem.item.inStock = 50;
    t().live.setOption(kOptTax1Charged, 1);
    // The rate is in hundredths of a percent: 1750 is 17.5 %, so a price of 5.00 comes to 5.875
    // and shows as 5.88.
    t().live.setOption(kOptTax1Rate, 1750);
    t().live.setOptionLong(kOptSoundsOff, 1);
    // Operator 3 is one the permission members can shut out; 1 and 2 always pass.
    t().live.operatorNumber = 3;
  }
  // Adds one line for the item directly, without a server lookup. A failed ASSERT leaves only this
  // helper, not the test that called it.
  void ringUp() {
    t().item = oneItem.item;
    ASSERT_TRUE(PriceAndAddLine(*sale).ok());
  }
  // The names of the modeless dialogs opened so far.
  std::vector<std::string> opened() const {
    // Dialogs that have since closed are still listed, so callers compare the count before and
    // after a command.
    std::vector<std::string> names;
    for (const auto& d : ui.dialogs())
      if (!d.modal) names.push_back(d.name);
    return names;
  }

  OneItemServer oneItem;
};

TEST_F(AdjustCommandsTest, PermissionMembersReserveTheCommandsForOperators1And2) {
  ringUp();
  struct Case {
    int command;
    int member;  // option table element, -1 none
    const char* dialog;
  };
  const Case cases[] = {
      {cmd::kPriceAdjust, kOptAdjustPriceGuard, "discount"},
      {cmd::kAddDiscount, kOptDiscountGuard, "Discoun2"},
      {cmd::kWeight, -1, "Discoun4"},
  };
  // Each command runs with three operators and two member values. Only the value 2 together with
  // operator 3 refuses, and kWeight, which has no member, opens every time.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dialog);
    for (std::int64_t op : {3, 1, 2}) {
      for (std::int64_t member : {0, 2}) {
        t().live.operatorNumber = op;
        if (c.member >= 0) t().live.setOption(c.member, member);
        const std::size_t before = opened().size();
        DispatchCommand(s(), c.command);
        const bool refused = c.member >= 0 && member == 2 && op == 3;
        ASSERT_EQ(opened().size(), before + (refused ? 0 : 1)) << op << " " << member;
        if (refused) continue;
        EXPECT_EQ(opened().back(), c.dialog);
        EXPECT_EQ(t().paymentDialogFlag, 2);
        // The dialog must be cancelled before the next round, because while it is open a further
        // command only moves the focus.
        ui.modeless(c.dialog)->press(2);
      }
    }
  }
  EXPECT_TRUE(ui.messages().empty());  // refusals are silent
  EXPECT_TRUE(ui.sounds().empty());
  EXPECT_EQ(t().paymentDialogFlag, 0);
}

TEST_F(AdjustCommandsTest, AnEmptyBasketOnlyFocusesTheEntryBox) {
  for (int id : {cmd::kPriceAdjust, cmd::kWeight, cmd::kAddDiscount}) {
    // The counter is read anew for each command, so each one must move the focus exactly once.
    const int focus = view.entryFocus;
    DispatchCommand(s(), id);
    EXPECT_EQ(view.entryFocus, focus + 1) << id;
  }
  EXPECT_TRUE(ui.dialogs().empty());
}

TEST_F(AdjustCommandsTest, WhileOpenTheKeypadTypesIntoItAndBasketCommandsOnlyMoveTheFocus) {
  ringUp();
  DispatchCommand(s(), cmd::kPriceAdjust);
  ScriptedDialog* d = ui.modeless("discount");
  ASSERT_NE(d, nullptr);
  // The keypad commands have consecutive ids, so the digit is added to kKeypad0. The amount is in
  // hundredths: "500" is 5.00, and with tax the total is 5.88.
  for (int digit : {5, 0, 0}) DispatchCommand(s(), cmd::kKeypad0 + digit);
  EXPECT_EQ(d->text(lineadj::kAmount), "500");
  EXPECT_EQ(d->text(lineadj::kLineTotal), "5.88");
  DispatchCommand(s(), cmd::kKeypadErase);
  EXPECT_EQ(d->text(lineadj::kAmount), "50");
  // Puts back the zero just erased, so the amount is 500 again when OK is pressed further down.
  DispatchCommand(s(), cmd::kKeypad0);

  // A full copy of the record, compared byte by byte below, so a change to any field counts and
  // not just one to the totals.
  const TransactionRecord before = t().basket;
  for (int id : {cmd::kCash, cmd::kWeight, cmd::kAddDiscount, cmd::kBasketTable, cmd::kVoid,
                 cmd::kEmptyBasket, cmd::kAddNote}) {
    // The focus is moved away first; otherwise finding it on the amount would not show that the
    // command had done anything.
    d->focus(lineadj::kCost);
    DispatchCommand(s(), id);
    EXPECT_EQ(d->focused(), lineadj::kAmount) << id;
  }
  EXPECT_EQ(std::memcmp(&before, &t().basket, sizeof before), 0);
  EXPECT_EQ(opened(), (std::vector<std::string>{"discount"}));

  // OK takes over the previewed amount: the basket total becomes the 5.88 shown before, and both
  // the flag and the modeless pointer are cleared.
  d->press(1);
  EXPECT_EQ(FormatMoney(t().basket.grandTotal), "5.88");
  EXPECT_EQ(t().paymentDialogFlag, 0);
  EXPECT_EQ(t().modeless, nullptr);
  // With the dialog gone the keypad types into the entry box again.
  DispatchCommand(s(), cmd::kKeypad0 + 7);
  EXPECT_EQ(view.entry, "7");
}

TEST_F(AdjustCommandsTest, BasketTableCommandAndCtrlW) {
  // Two lines make table 1 distinct from the empty table 2, so the switch and the return can both
  // be seen.
  ringUp();
  ringUp();
  const TransactionRecord table1 = t().basket;
  ui.onModal("BASKETBOX", [](ScriptedDialog& d) {
    // The marks around the number show the current table. Button 2400 stands for table 1 and 2401
    // for table 2.
    EXPECT_EQ(d.text(2400), ">1<");
    d.press(2401);
  });
  const EntryKeyBinding* ctrlW = FindEntryKey(Key::kW, true);
  ASSERT_NE(ctrlW, nullptr);
  EXPECT_EQ(ctrlW->command, cmd::kBasketTable);
  EXPECT_EQ(FindEntryKey(Key::kW, false), nullptr);  // W alone is typing
  DispatchCommand(s(), ctrlW->command);
  EXPECT_EQ(t().currentTable, 2);
  EXPECT_EQ(t().basket.lineCount(), 0);

  ui.onModal("BASKETBOX", [](ScriptedDialog& d) { d.press(2); });  // Cancel: nothing
  DispatchCommand(s(), cmd::kBasketTable);
  EXPECT_EQ(t().currentTable, 2);

  ui.onModal("BASKETBOX", [](ScriptedDialog& d) { d.press(2400); });
  DispatchCommand(s(), cmd::kBasketTable);
  EXPECT_EQ(t().currentTable, 1);
  // Coming back must restore the first basket byte for byte, both lines and totals included.
  EXPECT_EQ(std::memcmp(&table1, &t().basket, sizeof table1), 0);
}

}  // namespace
}  // namespace orvo::testing
