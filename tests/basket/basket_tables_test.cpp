// Basket tables: switching with the list rebuilt, the table dialog, the note per table.
#include "basket/basket_tables.h"

#include <gtest/gtest.h>

#include "basket/adjust_templates.h"
#include "basket/basket.h"
#include "basket_fixture.h"
#include "serverlink/record_text.h"

namespace orvo {
namespace {

using test::BasketTest;
using test::MakeItem;

// Builds sales on several basket tables and checks that switching away and back returns each one
// whole. Lines are priced straight into the current basket, a copy of the record is taken, and a
// byte comparison after the round trip covers amounts, lines and note together. The displayed list
// is checked apart from the record, because a switch draws it again from the basket. The table
// chooser is driven by a scripted button press and judged by the number it answers.
class TablesTest : public BasketTest {
 protected:
  void add(const ItemRecord& item) {
    t.item = item;
    ASSERT_TRUE(PriceAndAddLine(sale).ok());
  }
  void fillTable1() {
    add(MakeItem(11, "Flour", 1.20f, kNonTaxable, 9));
    add(MakeItem(12, "Sugar", 0.95f, kNonTaxable, 9));
    add(MakeItem(13, "Salt", 0.45f, kNonTaxable, 9));
  }
};

TEST_F(TablesTest, AwayAndBackKeepsBothSales) {
  fillTable1();
  WriteText(t.basket.note, "Collect at four");
  const TransactionRecord table1 = t.basket;
  SwitchTable(sale, 2);
  EXPECT_EQ(t.currentTable, 2);
  EXPECT_EQ(t.basket.lineCount(), 0);
  EXPECT_TRUE(view.lines.empty());
  add(MakeItem(20, "Kettle", 19.99f));
  const TransactionRecord table2 = t.basket;

  SwitchTable(sale, 1);
  EXPECT_EQ(t.currentTable, 1);
  EXPECT_TRUE(sameBasket(table1));
  // Rebuilt without the in-stock count.
  EXPECT_EQ(view.lines, (std::vector<std::string>{"Flour  1.20", "Sugar  0.95", "Salt  0.45"}));
  // The rebuilt list selects its last line, index 2 of three.
  EXPECT_EQ(view.selected, 2);
  EXPECT_EQ(ReadText(t.basket.note), "Collect at four");

  SwitchTable(sale, 2);
  EXPECT_TRUE(sameBasket(table2));
  EXPECT_EQ(view.lines, (std::vector<std::string>{"Kettle  19.99"}));

  // The option changes while table 2 is showing, so the item number in front of Flour proves that
  // the lines are formatted anew on the switch.
  t.live.setOptionLong(kOptLinesItemNumber, 2);
  SwitchTable(sale, 1);
  EXPECT_EQ(view.lines.front(), "11  Flour  1.20");
}

TEST_F(TablesTest, TheCurrentTableChangesNothing) {
  fillTable1();
  SwitchTable(sale, 2);
  ui.takeFailures();
  // The counts are taken after the first switch to table 2, so they measure the second, redundant
  // call alone.
  const std::size_t sounds = ui.sounds().size();
  const int repaints = view.repaints;
  const TransactionRecord before = t.basket;
  SwitchTable(sale, 2);
  EXPECT_TRUE(sameBasket(before));
  EXPECT_EQ(ui.sounds().size(), sounds);  // no sound
  EXPECT_EQ(view.repaints, repaints);
  EXPECT_EQ(t.currentTable, 2);
}

TEST_F(TablesTest, OnlyTablesOneToEight) {
  fillTable1();
  const TransactionRecord before = t.basket;
  // 0 and 9 lie just outside the range 1 to 8.
  for (int n : {0, 9, -1}) {
    SwitchTable(sale, n);
    EXPECT_EQ(ui.messages().back().text, "Basket not valid");
    EXPECT_EQ(ui.messages().back().caption, "Problem");
    EXPECT_TRUE(sameBasket(before));
    EXPECT_EQ(t.currentTable, 1);
  }
}

TEST_F(TablesTest, ANoteOnTable3SurvivesATripToTable4) {
  SwitchTable(sale, 3);
  add(MakeItem(30, "Cake", 12.00f));
  WriteText(t.basket.note, "Birthday: write Anna");
  SwitchTable(sale, 4);
  // An empty note here shows that the note belongs to the table, not to the terminal.
  EXPECT_EQ(ReadText(t.basket.note), "");
  SwitchTable(sale, 3);
  EXPECT_EQ(ReadText(t.basket.note), "Birthday: write Anna");
  // A note on a table with no lines yet is kept as well.
  SwitchTable(sale, 5);
  WriteText(t.basket.note, "Table by the window");
  SwitchTable(sale, 3);
  SwitchTable(sale, 5);
  EXPECT_EQ(ReadText(t.basket.note), "Table by the window");
}

TEST_F(TablesTest, TheDialogMarksTheCurrentTableAndAnswersTheChosenOne) {
  struct Case {
    int current;
    int pressed;  // button id
    int chosen;
  } cases[] = {
      {1, 2401, 2}, {3, 2405, 6}, {5, 2407, 7}, {2, 2406, 8}, {4, 2, 0},
  };
  // Button ids do not run in table order: 2405 answers 6, 2406 answers 8 and 2407 answers 7.
  // Button 2 cancels and answers 0.
  for (const Case& c : cases) {
    ui.onModal("BASKETBOX", [&c](ScriptedDialog& d) {
      EXPECT_EQ(d.title(), "");
      // kTableButtons counts from 0, so table n sits at index n - 1.
      const int current = tablebox::kTableButtons[c.current - 1];
      EXPECT_EQ(d.text(current), ">" + std::to_string(c.current) + "<");
      for (int n = 1; n <= 8; ++n)
        if (n != c.current) {
          EXPECT_EQ(d.text(tablebox::kTableButtons[n - 1]), std::to_string(n));
        }
      d.press(c.pressed);
    });
    EXPECT_EQ(ChooseBasketTable(ui, c.current), c.chosen) << c.pressed;
  }
}

}  // namespace
}  // namespace orvo
