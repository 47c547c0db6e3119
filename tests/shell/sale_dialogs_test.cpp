// The note and "Select by Sku" commands over their dialogs.
#include <gtest/gtest.h>

#include "shell/command_ids.h"
#include "shell/command_table.h"
#include "shell_fixture.h"

namespace orvo::testing {
namespace {

using SaleDialogsTest = ShellTest;

// Three runs of one command share the basket: confirm with text, cancel, then confirm with nothing
// typed. The second must leave the note of the first in place for the third to clear.
TEST_F(SaleDialogsTest, NoteReplacesTheBasketNoteAndCancelKeepsIt) {
  ui.onModal("PESTER", [](ScriptedDialog& d) {
    d.setText(1101, "Deliver after 5 \xC2\xBD past");  // UTF-8 in the dialog
    d.press(1);
  });
  DispatchCommand(s(), cmd::kAddNote);
  // The half sign is two bytes, C2 BD, in the dialog and the single byte BD in the record.
  EXPECT_EQ(ReadText(t().basket.note), "Deliver after 5 \xBD past");  // Windows-1252 in the record
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_EQ(ui.messages()[0].text, "Added");
  EXPECT_EQ(ui.messages()[0].caption, "Transaction note");

  ui.onModal("PESTER", [](ScriptedDialog& d) { d.press(2); });
  DispatchCommand(s(), cmd::kAddNote);
  EXPECT_EQ(ReadText(t().basket.note), "Deliver after 5 \xBD past");
  ui.onModal("PESTER", [](ScriptedDialog& d) { d.press(1); });  // empty text clears it
  DispatchCommand(s(), cmd::kAddNote);
  EXPECT_EQ(ReadText(t().basket.note), "");
}

TEST_F(SaleDialogsTest, SelectBySkuSearchesInUpperCase) {
  std::string searched;
  int type = -1;
  // Stands in for the item search. The 7 it returns must come back as the text "7" of the one
  // server lookup, with key -1.
  s().hooks.itemSearchForSale = [&](Terminal&, const std::string& text, int ty) {
    searched = text;
    type = ty;
    return std::int64_t{7};
  };
  ui.onModal("editbox", [](ScriptedDialog& d) {
    EXPECT_EQ(d.text(1600), "Find in SKUs:");
    d.setText(1101, "ab-12");
    d.press(1);
  });
  DispatchCommand(s(), cmd::kSelectBySku);
  EXPECT_EQ(searched, "AB-12");
  EXPECT_EQ(type, 2);
  EXPECT_EQ(server.lookups, (std::vector<Lookup>{{-1, "7"}}));

  // A leftover 55 makes the reset visible: confirming an empty field sets the number to 0 and adds
  // no second lookup.
  t().item.number = 55;
  ui.onModal("editbox", [](ScriptedDialog& d) { d.press(1); });  // empty: nothing
  DispatchCommand(s(), cmd::kSelectBySku);
  EXPECT_EQ(std::int64_t{t().item.number}, 0);
  EXPECT_EQ(server.lookups.size(), 1u);
}

}  // namespace
}  // namespace orvo::testing
