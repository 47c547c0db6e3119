// Add item, remove selected line and repeat last, against a fake server. (The entry box's
// Enter rule is the shell's: tests/shell/entry_test.cpp.)
#include <gtest/gtest.h>

#include "basket/basket.h"
#include "basket/basket_commands.h"
#include "basket_fixture.h"

namespace orvo {
namespace {

using test::BasketTest;
using test::MakeItem;

// Drives the basket commands against an in-memory item server and checks what they leave behind:
// lookup requests, the basket record, the displayed lines, messages, sounds and pole output. A
// typed entry becomes a lookup, and the item that comes back is checked against stock, priced and
// added as a line. The three items set up here have 100, 2 and 0 in stock, which decides how the
// stock check goes. Several refusals are proved by comparing the whole basket record with a copy
// taken beforehand.
class CommandsTest : public BasketTest {
 protected:
  CommandsTest() {
    server.add(MakeItem(17, "Coffee", 2.50f));
    server.add(MakeItem(18, "Tea", 1.80f, kNonTaxable, 2));
    server.add(MakeItem(19, "Rare", 9.99f, kNonTaxable, 0));
  }
  // Fills the basket with n lines of item 17 without going through the server.
  void fill(int n) {
    // PriceAndAddLine takes its item from t.item, so setting it once serves all n lines.
    t.item = server.byNumber[17];
    for (int i = 0; i < n; ++i) ASSERT_TRUE(PriceAndAddLine(sale).ok());
  }
};

TEST_F(CommandsTest, TypedNumberIsLookedUpAndAdded) {
  AddItem(sale, 0, "17");
  // The unary plus turns the record field into a plain value, so the macro does not bind a
  // reference to a member of the record.
  ASSERT_EQ(+t.basket.count, 1);
  EXPECT_EQ(+t.basket.itemNumbers[0], 17);
  ASSERT_EQ(server.requests.size(), 1u);
  // Key -1 marks a lookup by number, with the number sent as text.
  EXPECT_EQ(+server.requests[0].key, -1);
  EXPECT_STREQ(server.requests[0].text, "17");
  EXPECT_EQ(ui.pleaseWaitCount(), 1);
  EXPECT_FALSE(ui.pleaseWaitOpen());
  EXPECT_EQ(view.lines, (std::vector<std::string>{"Coffee (100)  2.50"}));
  EXPECT_EQ(ui.sounds(), (std::vector<Wave>{kWaveAdded}));
  EXPECT_TRUE(ui.messages().empty());
}

TEST_F(CommandsTest, BadEntriesSayInvalidEntry) {
  struct Case {
    const char* text;
    std::size_t lookups;
  };
  const Case cases[] = {
      {"-5", 0},   // refused before any call
      {"abc", 1},  // looked up as item 0, which the server does not have
      {"999", 1},
  };
  for (const Case& c : cases) {
    // Requests are cleared for each case, while messages pile up and are therefore counted from
    // the size noted before the call.
    server.requests.clear();
    const std::size_t shown = ui.messages().size();
    AddItem(sale, 0, c.text);
    EXPECT_EQ(server.requests.size(), c.lookups) << c.text;
    ASSERT_EQ(ui.messages().size(), shown + 1) << c.text;
    // The fake server answers an unknown number with an Ok status and a zeroed record, so this
    // message comes from an empty answer and not from a failed call.
    EXPECT_EQ(ui.messages().back().text, "Invalid entry");
    EXPECT_EQ(ui.messages().back().caption, "Problem");
  }
  EXPECT_EQ(+t.basket.count, 0);
}

TEST_F(CommandsTest, AbcIsLookedUpAsItemZero) {
  AddItem(sale, 0, "abc");
  ASSERT_EQ(server.requests.size(), 1u);
  EXPECT_EQ(+server.requests[0].key, -1);
  // The typed letters are turned into a number first, so the request carries "0" and not "abc".
  EXPECT_STREQ(server.requests[0].text, "0");
}

TEST_F(CommandsTest, CodeEntryModeLooksUpTheCodeInTheRecordsCodePage) {
  t.live.setOptionLong(kOptCodeEntry, 2);
  server.byCode["ABC"] = MakeItem(40, "Coded", 1.00f);
  AddItem(sale, 0, "ABC\r\n");  // the line break of Enter does not count
  ASSERT_EQ(server.requests.size(), 1u);
  EXPECT_EQ(+server.requests[0].key, 0);
  EXPECT_STREQ(server.requests[0].text, "ABC");
  EXPECT_EQ(+t.basket.count, 1);

  // The code travels in the record's code page (the entry box upper-cased it already).
  AddItem(sale, 0, "CAF\xc3\x89");
  // The two UTF-8 bytes C3 89 arrive as the single byte C9.
  EXPECT_STREQ(server.requests.back().text, "CAF\xc9");

  // A code the request cannot hold whole is refused without a call.
  const std::size_t calls = server.requests.size();
  AddItem(sale, 0, std::string(30, 'X'));
  EXPECT_EQ(server.requests.size(), calls);
  EXPECT_EQ(ui.messages().back().text, "Invalid entry");
  // 29 characters is the longest code sent and 30 the first length refused.
  AddItem(sale, 0, std::string(29, 'X'));
  EXPECT_EQ(server.requests.size(), calls + 1);
}

TEST_F(CommandsTest, FoundItemIsAdded) {
  t.item = server.byNumber[18];
  AddFoundItem(sale);
  EXPECT_EQ(+t.basket.count, 1);
  t.item.number = 0;  // a cancelled search adds nothing
  AddFoundItem(sale);
  EXPECT_EQ(+t.basket.count, 1);
}

TEST_F(CommandsTest, NetworkErrorShowsTheCode) {
  // The failure can be set before fill, because fill makes no lookup.
  server.failure = Status::Rpc(0x6BE, "call failed");
  fill(1);
  const TransactionRecord before = t.basket;
  AddItem(sale, 17);
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_EQ(ui.messages()[0].text, "Network error: (0x6be)\n");
  EXPECT_EQ(ui.messages()[0].caption, "Problem");
  EXPECT_EQ(ui.messages()[0].owner, Owner::kNone);
  EXPECT_FALSE(ui.pleaseWaitOpen());
  EXPECT_TRUE(sameBasket(before));
}

TEST_F(CommandsTest, StockCheckCountsTheLinesAlreadyIn) {
  AddItem(sale, 18);  // 2 in stock
  AddItem(sale, 18);
  EXPECT_EQ(+t.basket.count, 2);
  EXPECT_TRUE(ui.messages().empty());
  const TransactionRecord before = t.basket;
  // Two lines of item 18 are already in the basket and 2 are in stock, so a third would exceed the
  // stock.
  AddItem(sale, 18);
  EXPECT_EQ(messageTexts(), (std::vector<std::string>{"Item out of stock"}));
  EXPECT_TRUE(sameBasket(before));

  AddItem(sale, 19);  // none in stock
  EXPECT_EQ(ui.messages().back().text, "Item out of stock");
  t.live.setOption(kOptSellOutOfStock, 1);
  AddItem(sale, 19);
  // Two lines of Tea and the one of Rare, now allowed with none in stock.
  EXPECT_EQ(+t.basket.count, 3);
  EXPECT_EQ(view.lines.back(), "Rare (0)  9.99");
}

TEST_F(CommandsTest, RepeatAddsTheLastItemQuietly) {
  // With the pole in use the first add writes an item line, so an unchanged count afterwards shows
  // that the repeats kept quiet.
  t.live.setOptionLong(kOptPoleInUse, 2);
  AddItem(sale, 17);
  const std::size_t sounds = ui.sounds().size();
  const std::size_t itemLines = display.itemLines.size();
  RepeatLast(sale, "3");
  ASSERT_EQ(+t.basket.count, 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(+t.basket.itemNumbers[i], 17);
  // One lookup for the first add and one for each of the three repeats: the item is read afresh
  // every time.
  EXPECT_EQ(server.requests.size(), 4u);
  EXPECT_EQ(ui.sounds().size(), sounds);
  EXPECT_EQ(display.itemLines.size(), itemLines);
  // The flag must be down again when the command ends, or later adds would still count as repeats.
  EXPECT_FALSE(t.repeating);
  RepeatLast(sale, "");  // no number: once
  EXPECT_EQ(+t.basket.count, 5);
  RepeatLast(sale, "-2");  // negative: nothing
  EXPECT_EQ(+t.basket.count, 5);
}

TEST_F(CommandsTest, RepeatChecksTheLineLimitFirst) {
  t.live.setOption(kOptSellOutOfStock, 1);
  fill(398);
  server.requests.clear();
  const TransactionRecord before = t.basket;
  // 398 + 3 is 401, so the whole repeat is refused before any lookup instead of stopping part way.
  // 398 + 2 lands exactly on the limit and goes through.
  RepeatLast(sale, "3");
  EXPECT_EQ(messageTexts(), (std::vector<std::string>{"Transaction limit 400 items"}));
  EXPECT_TRUE(server.requests.empty());
  EXPECT_TRUE(sameBasket(before));
  RepeatLast(sale, "2");
  EXPECT_EQ(+t.basket.count, 400);

  // A full basket refuses an add without a lookup.
  server.requests.clear();
  AddItem(sale, 17);
  EXPECT_TRUE(server.requests.empty());
  EXPECT_EQ(ui.messages().back().text, "Transaction limit 400 items");
  EXPECT_EQ(+t.basket.count, 400);
}

TEST_F(CommandsTest, EmptyBasketCommandsSayNoItems) {
  RemoveSelectedLine(sale);
  RepeatLast(sale, "2");
  EXPECT_EQ(messageTexts(), (std::vector<std::string>{"No items", "No items"}));
  // Emptying a basket that is already empty makes no sound.
  EmptyBasket(sale);
  EXPECT_TRUE(ui.sounds().empty());
}

TEST_F(CommandsTest, RemoveTakesTheSelectedLine) {
  AddItem(sale, 17);
  AddItem(sale, 18);
  server.add(MakeItem(20, "Cake", 3.10f));
  AddItem(sale, 20);
  // Index 1 is Tea, the middle of three lines.
  view.selected = 1;
  RemoveSelectedLine(sale);
  ASSERT_EQ(+t.basket.count, 2);
  EXPECT_EQ(+t.basket.itemNumbers[0], 17);
  EXPECT_EQ(+t.basket.itemNumbers[1], 20);
  EXPECT_EQ(view.lines, (std::vector<std::string>{"Coffee (100)  2.50", "Cake (100)  3.10"}));
  // The selection keeps its index, which now points at Cake.
  EXPECT_EQ(view.selected, 1);
  EXPECT_EQ(+t.basket.grandTotal, 5.60f);
  // Three adds, then the removal sound alone.
  EXPECT_EQ(ui.sounds(), (std::vector<Wave>{kWaveAdded, kWaveAdded, kWaveAdded, kWaveRemoved}));
}

TEST_F(CommandsTest, SoundsOffAndThePoleDisplay) {
  t.live.setOptionLong(kOptPoleInUse, 2);
  AddItem(sale, 17);
  ASSERT_EQ(display.itemLines.size(), 1u);
  EXPECT_EQ(display.itemLines[0].first, "Coffee");
  EXPECT_DOUBLE_EQ(display.itemLines[0].second, 2.5);
  EXPECT_EQ(display.passive, 1);  // from the refresh
  RemoveSelectedLine(sale);       // the only line: passive text once more
  // The removal adds two to the count: one from the refresh and one because the basket is now
  // empty.
  EXPECT_EQ(display.passive, 3);

  t.live.setOptionLong(kOptSoundsOff, 1);
  const std::size_t sounds = ui.sounds().size();
  AddItem(sale, 17);
  EmptyBasket(sale);
  EXPECT_EQ(ui.sounds().size(), sounds);
}

}  // namespace
}  // namespace orvo
