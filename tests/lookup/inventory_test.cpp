// Find item, Find by SKU, the item pick lists, the inventory card and browse form, and the
// item search for selling, against the real server.
#include "lookup/find_item.h"
#include "lookup/item_templates.h"
#include "lookup/pick_list.h"
#include "lookup_fixture.h"

namespace orvo::testing {
namespace {

using namespace itemform;
using Keys = std::vector<std::pair<std::int64_t, std::string>>;

// Items 17 and 18 share "Drill" and the SKU start DRL, so the searches below have two matches to
// walk. The text 12345 occurs inside the second SKU of 17 and is the whole first SKU of 31. Item
// 17 has a picture of its own, and 18 uses stock picture 3.
const char kItems[] =
    "number,description,category,retail_price,trade_price,cost_price,tax_code,stock,sku1,sku2,"
    "order_code,own_picture,stock_picture,date_added,sale_or_return,notes,weight\n"
    "17,Drill 500W,17,45.00,40.00,30.00,1,3,DRL-500,5012345678900,DR-17,1,0,05/03/2021,1,"
    "Keep dry,1.25\n"
    "18,Drill bits,4,6.50,5.00,2.10,2,40,DRL-BIT,,DB-18,0,3,,0,,0\n"
    "30,Hammer,5,9.99,8.00,4.00,0,12,HAM-1,,,0,0,31/02/2020,0,,0\n"
    "31,Saw 12345,0,12.00,0,0,3,1,12345,,,0,0,,0,,0\n";

// Serves the items above. The fetch callback loads no picture and just records the names asked
// for, so a test can check which file an item leads to. The link records each item lookup as a
// pair of start value and key.
class InventoryTest : public LookupTest {
 protected:
  void SetUp() override {
    LookupTest::SetUp();
    Items(kItems);
    Serve();
  }
  std::vector<std::string> fetched;
  PictureFetch fetch = [this](std::string_view name) { fetched.emplace_back(name); };
};

TEST_F(InventoryTest, NumberShowsTheInventoryCard) {
  answers = {"17"};
  ui.onModal("801", [](ScriptedDialog& d) {
    EXPECT_EQ(d.title(), "Inventory");
    EXPECT_EQ(d.text(kNumber), "17");
    EXPECT_EQ(d.text(kDescription), "Drill 500W");
    EXPECT_EQ(d.text(kSku1), "DRL-500");
    EXPECT_EQ(d.text(kSku1 + 1), "5012345678900");
    EXPECT_EQ(d.text(kCost), "30.00");  // operator 1
    EXPECT_EQ(d.text(kTrade), "40.00");
    EXPECT_EQ(d.text(kPrice), "45.00");
    EXPECT_EQ(d.text(kOrderCode), "DR-17");
    EXPECT_EQ(d.text(kTax), "Tax 1 and 2");
    EXPECT_EQ(d.text(kInStock), "3");
    EXPECT_EQ(d.text(kDateAdded), "Fri 5 Mar 21");
    EXPECT_EQ(d.text(kSor), "YES");
    EXPECT_EQ(d.text(kNotes), "Keep dry");
    EXPECT_EQ(d.text(kWeight), "1.25");
    d.press(1);
  });
  FindItem(t(), ItemSearchMode::kPlain, ScriptedPrompts(), fetch);
  EXPECT_EQ(titles, std::vector<std::string>{"Find item number / description / fragment"});
  // A number typed in plain mode takes a single lookup with start -1, and the card follows without
  // any walk through matches.
  EXPECT_EQ(link.itemKeys, (Keys{{-1, "17"}}));
  EXPECT_EQ(fetched, std::vector<std::string>{"m17.bmp"});  // its own picture
  EXPECT_TRUE(ui.messages().empty());
}

TEST_F(InventoryTest, CategorySeventeenShowsItsCodeAndOtherValuesShowNothing) {
  ParametersRecord& p = t().live;
  // The code is written straight into the settings record as three bytes without a terminator.
  // Numbers 18 and -1 give an empty text.
  std::memcpy(p.categoryCode(17), "TLS", 3);
  std::memcpy(p.categoryCode(4), "BIT", 3);
  EXPECT_EQ(ItemCategoryText(p, 17), "TLS");
  EXPECT_EQ(ItemCategoryText(p, 18), "");
  EXPECT_EQ(ItemCategoryText(p, -1), "");

  answers = {"17", "drill"};
  ui.onModal("801", [](ScriptedDialog& d) {
    EXPECT_EQ(d.text(kCategory), "TLS");
    d.press(1);
  });
  FindItem(t(), ItemSearchMode::kPlain, ScriptedPrompts(), fetch);
  // The second search is by description, so it uses the browse form. These scripts belong to the
  // second answer in the list above, and both forms must show the category in the same way.
  ui.onModal("805", [](ScriptedDialog& d) {
    EXPECT_EQ(d.text(kCategory), "TLS");
    d.press(kNext);
  });
  ui.onModal("805", [](ScriptedDialog& d) {
    EXPECT_EQ(d.text(kCategory), "BIT");
    d.press(1);
  });
  FindItem(t(), ItemSearchMode::kPlain, ScriptedPrompts(), fetch);
}

// With the setting at 1, operators 1 and 2 see the cost and operator 3 gets an empty field. The
// card is opened once for each of them.
TEST_F(InventoryTest, CostShowsToOperatorsOneAndTwoOnlyWhenTheSettingIsOn) {
  t().live.setOptionLong(kOptCostSetting, 1);
  const struct {
    std::int64_t op;
    const char* cost;
  } cases[] = {{1, "30.00"}, {2, "30.00"}, {3, ""}};
  for (const auto& c : cases) {
    t().live.operatorNumber = c.op;
    answers = {"17"};
    ui.onModal("801", [&](ScriptedDialog& d) {
      EXPECT_EQ(d.text(kCost), c.cost) << c.op;
      d.press(1);
    });
    FindItem(t(), ItemSearchMode::kPlain, ScriptedPrompts(), fetch);
  }
  // Operator 3 is still set from the last row of the loop, so seeing the cost here shows that the
  // setting at 0 lifts the limit. The browse form is used this time, so both forms are covered.
  t().live.setOptionLong(kOptCostSetting, 0);  // everybody
  answers = {"drill"};
  ui.onModal("805", [](ScriptedDialog& d) {
    EXPECT_EQ(d.text(kCost), "30.00");
    d.press(2);
  });
  FindItem(t(), ItemSearchMode::kPlain, ScriptedPrompts(), fetch);
}

TEST_F(InventoryTest, DescriptionSearchBrowsesAndNextPastTheLastSaysNoMatch) {
  answers = {"dri"};
  ui.onModal("805", [](ScriptedDialog& d) {
    EXPECT_EQ(d.title(), "FIND INVENTORY");
    EXPECT_EQ(d.text(kNumber), "17");
    EXPECT_EQ(d.text(kTax), "Tax 1 and 2");
    d.press(kNext);
  });
  ui.onModal("805", [](ScriptedDialog& d) {
    EXPECT_EQ(d.text(kNumber), "18");
    EXPECT_EQ(d.text(kDateAdded), "");
    d.press(kNext);
  });
  FindItem(t(), ItemSearchMode::kPlain, ScriptedPrompts(), fetch);
  // The walk starts at -1, and each Next sends the number of the item on view as the new start:
  // 17, then 18. The third lookup finds nothing, which gives the message and clears the item.
  EXPECT_EQ(link.itemKeys, (Keys{{-1, "dri"}, {17, "dri"}, {18, "dri"}}));
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"No match found / Inventory search"});
  EXPECT_EQ(+t().item.number, 0);
}

// The mode decides the lookup, not the look of the text: a number typed here is sent as a SKU with
// start -2. It may match in the middle of a SKU, and the lower item number wins, so 17 comes
// before 31.
TEST_F(InventoryTest, SkuModeWithANumericTextLooksUpWithMinusTwoAndShowsTheCard) {
  answers = {"12345"};
  ui.onModal("801", [](ScriptedDialog& d) {
    EXPECT_EQ(d.text(kNumber), "17");  // 5012345678900 contains 12345 and comes first
    d.press(1);
  });
  FindItem(t(), ItemSearchMode::kSku, ScriptedPrompts(), fetch);
  EXPECT_EQ(titles, std::vector<std::string>{"SKU or fragment:"});
  EXPECT_EQ(link.itemKeys, (Keys{{-2, "12345"}}));
}

TEST_F(InventoryTest, SkuTextSearchWalksWithMinusNMinusTwo) {
  answers = {"drl"};
  ui.onModal("805", [](ScriptedDialog& d) { d.press(kNext); });
  ui.onModal("805", [](ScriptedDialog& d) { d.press(1); });
  FindItem(t(), ItemSearchMode::kSku, ScriptedPrompts(), fetch);
  // To continue a SKU search after item N the start is -N - 2, so after item 17 it is -19. The
  // first start, -2, is the same formula with N = 0, and it stays distinct from the -1 used in
  // plain mode.
  EXPECT_EQ(link.itemKeys, (Keys{{-2, "drl"}, {-19, "drl"}}));
}

TEST_F(InventoryTest, ListSwitchSendsTextSearchesAndEverySkuSearchThroughThePickList) {
  t().live.setOption(kOptInventoryList, 1);
  answers = {"dri"};
  ui.onModal("818", [](ScriptedDialog& d) {
    EXPECT_EQ(d.items(picklist::kList),
              (std::vector<std::string>{"17 Drill 500W", "18 Drill bits"}));
    d.choose(picklist::kList, 1);
    d.press(1);
  });
  ui.onModal("801", [](ScriptedDialog& d) {
    EXPECT_EQ(d.text(kNumber), "18");
    d.press(1);
  });
  FindItem(t(), ItemSearchMode::kPlain, ScriptedPrompts(), fetch);
  // The list is filled by walking to the end, three lookups for two matches. The chosen item is
  // then fetched afresh by its number, and that record fills the card.
  EXPECT_EQ(link.itemKeys, (Keys{{-1, "dri"}, {17, "dri"}, {18, "dri"}, {-1, "18"}}));
  EXPECT_EQ(fetched, std::vector<std::string>{"STOCK3.bmp"});

  // A number in SKU mode goes through the SKU pick list too.
  link.itemKeys.clear();
  answers = {"12345"};
  ui.onModal("818", [](ScriptedDialog& d) {
    EXPECT_EQ(d.items(picklist::kList),
              (std::vector<std::string>{"17 Drill 500W", "31 Saw 12345"}));
    d.press(2);
  });
  FindItem(t(), ItemSearchMode::kSku, ScriptedPrompts(), fetch);
  // After item 31 the start is -33. Cancel on the list ends the search, so no lookup by number
  // follows.
  EXPECT_EQ(link.itemKeys, (Keys{{-2, "12345"}, {-19, "12345"}, {-33, "12345"}}));
}

TEST_F(InventoryTest, ItemPickListKeepsTheLinesWhenTheServerDies) {
  t().live.setOption(kOptInventoryList, 1);
  // The first lookup answers and the next fails, so item 18 is never reached. The line already
  // collected is still offered.
  link.failFrom = 1;
  answers = {"dri"};
  ui.onModal("818", [this](ScriptedDialog& d) {
    EXPECT_EQ(d.items(picklist::kList), std::vector<std::string>{"17 Drill 500W"});
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{"Network error / Problem"});
    d.press(2);
  });
  FindItem(t(), ItemSearchMode::kPlain, ScriptedPrompts(), fetch);
}

// Unlike the customer search, the item search puts the error code in its message, followed by a
// line break that belongs to the text.
TEST_F(InventoryTest, FailedLookupShowsTheCode) {
  link.failFrom = 0;
  answers = {"17"};
  FindItem(t(), ItemSearchMode::kPlain, ScriptedPrompts(), fetch);
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"Network error: (0x6be)\n / Problem"});
  EXPECT_EQ(ui.messages()[0].owner, Owner::kNone);
}

TEST_F(InventoryTest, TextsLongerThanTheRequestHoldsAreCut) {
  answers = {"drill bits and a very long tail of words"};
  FindItem(t(), ItemSearchMode::kPlain, ScriptedPrompts(), fetch);
  ASSERT_EQ(link.itemKeys.size(), 1u);
  // The key that reaches the link has 29 characters, and the rest of the typed text is dropped
  // without a message. The search then runs with the shortened text.
  EXPECT_EQ(link.itemKeys[0].second, "drill bits and a very long ta");
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"No match found / Inventory search"});
}

TEST_F(InventoryTest, SearchForSellingLeavesTheChosenItemOrNone) {
  // OK on the browse form sells the item shown; Cancel sells none; no match sells none.
  ui.onModal("805", [](ScriptedDialog& d) { d.press(kNext); });
  ui.onModal("805", [](ScriptedDialog& d) { d.press(1); });
  // The result is the number of the item on view when OK is pressed, here 18 after one Next, and
  // the terminal's item record agrees with it.
  EXPECT_EQ(ItemSearchForSelling(t(), ItemSearchMode::kPlain, "dri"), 18);
  EXPECT_EQ(+t().item.number, 18);

  ui.onModal("805", [](ScriptedDialog& d) { d.press(2); });
  EXPECT_EQ(ItemSearchForSelling(t(), ItemSearchMode::kPlain, "dri"), 0);
  // Cancel clears the item here, so nothing is sold by accident. On the customer browse form
  // Cancel keeps the one shown.
  EXPECT_EQ(+t().item.number, 0);

  // A number is a text search here (the browse form, not the card); the server reads "17"
  // as the item number, and there is no description match after it.
  ui.onModal("805", [](ScriptedDialog& d) {
    EXPECT_EQ(d.text(kNumber), "17");
    d.press(kNext);
  });
  EXPECT_EQ(ItemSearchForSelling(t(), ItemSearchMode::kPlain, "17"), 0);
  EXPECT_EQ(ui.messages().back().text, "No match found");

  // Through the pick list, the choice is looked up once and not shown.
  t().live.setOption(kOptInventoryList, 1);
  link.itemKeys.clear();
  ui.onModal("818", [](ScriptedDialog& d) { d.press(1); });
  EXPECT_EQ(ItemSearchForSelling(t(), ItemSearchMode::kSku, "HAM"), 30);
  // Two lookups fill the list: item 30, then none after start -32. The third fetches the choice by
  // number, which leaves it as the item to sell without opening the card.
  EXPECT_EQ(link.itemKeys, (Keys{{-2, "HAM"}, {-32, "HAM"}, {-1, "30"}}));
}

}  // namespace
}  // namespace orvo::testing
