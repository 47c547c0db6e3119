// Find customer, the pick list, the card, the browse form and Associate customer against
// the real server.
#include "lookup/customer_templates.h"
#include "lookup/find_customer.h"
#include "lookup/pick_list.h"
#include "lookup_fixture.h"
#include "serverlink/record_text.h"

namespace orvo::testing {
namespace {

// The rows are chosen for the searches below: "smith" matches 5 and 9, "jon" and "jones" match 8
// alone, and no row has number 12 or 77. Customer 8 has an empty area and the stamp NEW, and 9 has
// no stamp at all. A stamp is the time followed directly by the date, with no space between.
const char kCustomers[] =
    "number,name,road,area,town,post_code,telephone,group,terms,credit_limit,balance,"
    "last_used,card1\n"
    "5,SMITH AND SONS,1 High St,Old Town,Leeds,LS1 1AA,0113 111,3,2,1500.00,12.50,"
    "09:4517/12/2026,4111111111111111\n"
    "8,JONES LTD,2 Low Rd,,York,YO1,,1,1,2000.00,0,NEW,\n"
    "9,SMITHERS,3 Mill Ln,,Hull,HU1,,1,3,2000.00,0,,\n";

// Serves the three customers above. A search takes its prompt text from answers, and the forms it
// opens are played by the scripts queued beforehand: 803 is the card, 804 the browse form and 818
// the pick list.
class CustomerSearchTest : public LookupTest {
 protected:
  void SetUp() override {
    LookupTest::SetUp();
    Customers(kCustomers);
    Serve();
  }
};

TEST_F(CustomerSearchTest, NumberSearchShowsTheCard) {
  answers = {"5"};
  ui.onModal("803", [](ScriptedDialog& d) {
    EXPECT_EQ(d.title(), "CUSTOMER");
    EXPECT_EQ(d.text(custform::kNumber), "5");
    EXPECT_EQ(d.text(custform::kName), "SMITH AND SONS");
    EXPECT_EQ(d.text(custform::kCreditLimit), "1500.00");
    EXPECT_EQ(d.text(custform::kBalance), "12.50");
    EXPECT_EQ(d.text(custform::kGroup), "3");
    EXPECT_EQ(d.text(custform::kTerms), "10 days, 2% disc");
    EXPECT_EQ(d.text(custform::kLastUsed), "09:45 Thu 17 Dec 26");
    EXPECT_EQ(d.text(custform::kCard1), "************1111");  // the server sends it masked
    d.press(1);
  });
  const CustomerRecord& c = FindCustomer(t(), ScriptedPrompts());
  EXPECT_EQ(+c.number, 5);
  EXPECT_EQ(titles, std::vector<std::string>{"Find customer"});
  EXPECT_TRUE(ui.messages().empty());
}

// The leading digits decide the kind of search, so the letters after 12 are dropped. A number that
// isn't found opens no form and shows no message; the caller can tell by number 0 alone.
TEST_F(CustomerSearchTest, NumberSearchWithoutMatchEndsSilentlyWithNumberZero) {
  answers = {"12abc"};  // a number search for 12
  const CustomerRecord& c = FindCustomer(t(), ScriptedPrompts());
  EXPECT_EQ(+c.number, 0);
  EXPECT_TRUE(ui.messages().empty());
}

TEST_F(CustomerSearchTest, CancelOnThePromptKeepsTheEarlierCustomer) {
  answers = {"8"};
  ui.onModal("803", [](ScriptedDialog& d) { d.press(1); });
  FindCustomer(t(), ScriptedPrompts());
  // An escape character as answer stands for a cancelled prompt. Customer 8 from the first search
  // must still be there afterwards, with its name as well as its number.
  answers = {"\x1b"};
  const CustomerRecord& c = FindCustomer(t(), ScriptedPrompts());
  EXPECT_EQ(+c.number, 8);
  EXPECT_EQ(ReadText(c.name), "JONES LTD");
}

// Next on the first match fetches the second. Next on the second finds nothing more, which gives
// the message and clears the customer, so the last one shown is not returned.
TEST_F(CustomerSearchTest, NameSearchBrowsesTheMatchesAndNextPastTheLastEndsWithNumberZero) {
  answers = {"smith"};
  ui.onModal("804", [](ScriptedDialog& d) {
    EXPECT_EQ(d.title(), "FIND CUSTOMER");
    EXPECT_EQ(d.text(custform::kName), "SMITH AND SONS");
    EXPECT_EQ(d.text(custform::kLastUsed), "09:45 Thu 17 Dec 26");
    EXPECT_EQ(d.text(custform::kNotes), "");
    d.press(custform::kNext);
  });
  ui.onModal("804", [](ScriptedDialog& d) {
    EXPECT_EQ(d.text(custform::kName), "SMITHERS");
    d.press(custform::kNext);
  });
  const CustomerRecord& c = FindCustomer(t(), ScriptedPrompts());
  EXPECT_EQ(+c.number, 0);
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"No match found / Customer search"});
  EXPECT_EQ(ui.messages()[0].owner, Owner::kMainWindow);
}

// Cancel closes the browse form but does not undo the search: the customer on view stays the
// result. Next past the last match does clear it.
TEST_F(CustomerSearchTest, CancelOnTheBrowseFormKeepsTheCustomerShown) {
  answers = {"jones"};
  ui.onModal("804", [](ScriptedDialog& d) {
    EXPECT_EQ(d.text(custform::kLastUsed), "NEW");  // as stored on the browse form
    d.press(2);
  });
  EXPECT_EQ(+FindCustomer(t(), ScriptedPrompts()).number, 8);
}

// The card leaves the stamp NEW blank, while the browse form above shows it as stored.
TEST_F(CustomerSearchTest, NewShowsNothingOnTheCard) {
  answers = {"8"};
  ui.onModal("803", [](ScriptedDialog& d) {
    EXPECT_EQ(d.text(custform::kLastUsed), "");
    EXPECT_EQ(d.text(custform::kTerms), "No credit, Nett");
    d.press(1);
  });
  FindCustomer(t(), ScriptedPrompts());
}

TEST_F(CustomerSearchTest, PickListWithOneMatchFetchesItByNumberAndShowsTheCard) {
  t().live.setOption(kOptCustomerPickList, 1);
  answers = {"jon"};
  ui.onModal("818", [](ScriptedDialog& d) {
    EXPECT_EQ(d.title(), "Please select:");
    // A line holds number, name, road, area and town. An empty area keeps its comma, hence the two
    // commas in a row.
    EXPECT_EQ(d.items(picklist::kList), std::vector<std::string>{"8 JONES LTD, 2 Low Rd, , York"});
    EXPECT_EQ(d.selection(picklist::kList), 0);
    d.press(1);
  });
  ui.onModal("803", [](ScriptedDialog& d) {
    EXPECT_EQ(d.text(custform::kNumber), "8");
    d.press(1);
  });
  EXPECT_EQ(+FindCustomer(t(), ScriptedPrompts()).number, 8);
}

TEST_F(CustomerSearchTest, PickListDoubleClickChoosesAndEmptyListSaysNoMatch) {
  t().live.setOption(kOptCustomerPickList, 1);
  answers = {"smith"};
  ui.onModal("818", [](ScriptedDialog& d) {
    ASSERT_EQ(d.items(picklist::kList).size(), 2u);
    d.choose(picklist::kList, 1);
    // Pressing the list's own control id stands for a double click on the chosen line, and it
    // works like OK.
    d.press(picklist::kList);  // a double click
  });
  ui.onModal("803", [](ScriptedDialog& d) {
    EXPECT_EQ(d.text(custform::kName), "SMITHERS");
    d.press(1);
  });
  EXPECT_EQ(+FindCustomer(t(), ScriptedPrompts()).number, 9);

  answers = {"nobody"};
  // This script fails the test if the list opens at all, as a search without matches must go
  // straight to the message.
  ui.onModal("818", [](ScriptedDialog&) { ADD_FAILURE() << "an empty list must close"; });
  FindCustomer(t(), ScriptedPrompts());
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"No match found / Customer search"});
}

// Two customers match, but the link fails on the second lookup. The list must still open with the
// one line already fetched, after the error message has been shown and the wait window closed.
TEST_F(CustomerSearchTest, ServerDyingMidListKeepsTheLinesCollected) {
  t().live.setOption(kOptCustomerPickList, 1);
  link.failFrom = 1;  // the first lookup answers, the second fails
  answers = {"smith"};
  ui.onModal("818", [this](ScriptedDialog& d) {
    EXPECT_EQ(d.items(picklist::kList).size(), 1u);
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{"Network error / Problem"});
    EXPECT_EQ(ui.messages()[0].owner, Owner::kNone);
    EXPECT_FALSE(ui.pleaseWaitOpen());
    d.press(2);
  });
  FindCustomer(t(), ScriptedPrompts());
  // Still one message after Cancel: a list cut short by an error must not be reported as no match
  // as well.
  EXPECT_EQ(ui.messages().size(), 1u);
}

TEST_F(CustomerSearchTest, FailedLookupSaysNetworkError) {
  // The very first call fails, so there is nothing to show. The wait window has to close on this
  // path too.
  link.failFrom = 0;
  answers = {"5"};
  FindCustomer(t(), ScriptedPrompts());
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"Network error / Problem"});
  EXPECT_FALSE(ui.pleaseWaitOpen());
}

TEST_F(CustomerSearchTest, AssociateCopiesTheCustomerIntoTheBasket) {
  answers = {"5"};
  ui.onModal("803", [](ScriptedDialog& d) { d.press(1); });
  AssociateCustomer(t(), ScriptedPrompts());
  EXPECT_EQ(+t().basket.customerNumber, 5);
  EXPECT_EQ(ReadText(t().basket.customerName), "SMITH AND SONS");
  EXPECT_EQ(ReadText(t().basket.customerRoad), "1 High St");
  EXPECT_EQ(ReadText(t().basket.customerArea), "Old Town");
  EXPECT_EQ(ReadText(t().basket.customerTown), "Leeds");
  EXPECT_EQ(ReadText(t().basket.customerPostCode), "LS1 1AA");
  EXPECT_EQ(ReadText(t().basket.customerTelephone), "0113 111");
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"SMITH AND SONS / Customer associated"});

  // Nothing found: the basket keeps what it had.
  answers = {"77"};
  // No form is scripted, because 77 finds nobody. The message count stays at 1, so no second
  // "Customer associated" appears, and the basket is left alone.
  AssociateCustomer(t(), ScriptedPrompts());
  EXPECT_EQ(+t().basket.customerNumber, 5);
  EXPECT_EQ(ui.messages().size(), 1u);
}

}  // namespace
}  // namespace orvo::testing
