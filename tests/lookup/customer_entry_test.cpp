// New customer and Amend customer: the form in both modes, the checks in their order, the
// refusal texts and the log entries, against the real server.
#include "lookup/customer_entry.h"

#include "lookup/customer_templates.h"
#include "lookup_fixture.h"
#include "serverlink/lookup_requests.h"
#include "serverlink/record_text.h"

namespace orvo::testing {
namespace {

using namespace custform;

// Fixture that loads one customer, number 5, and serves it. Because 5 is the highest number
// present, the first new number proposed is 6 and the one after it 7, which the tests below count
// on. A test queues its form scripts with onModal before it calls NewCustomer or AmendCustomer.
// The form runs inside that call, and scripts queued for the same form id are used in the order
// they were added.
class CustomerEntryTest : public LookupTest {
 protected:
  void SetUp() override {
    LookupTest::SetUp();
    Customers(
        "number,name,road,group,terms,credit_limit,balance,card1\n"
        "5,SMITH AND SONS,1 High St,3,2,1500.00,12.50,4111111111111111\n");
    Serve();
  }
  // Reads a customer back through the server by sending the number as text with start -1. A number
  // that does not exist still answers ok and leaves the name empty, so the tests take an empty
  // name as proof that nothing was stored.
  CustomerRecord Stored(std::int64_t n) {
    CustomerLookupRequest req{};
    req.start = -1;
    WriteText(req.key, std::to_string(n));
    CustomerRecord c{};
    // EXPECT rather than ASSERT, because a fatal assertion can't be used in a function that
    // returns a value. If the call fails, the record is still returned and the caller's own checks
    // fail too.
    EXPECT_TRUE(api_.customerLookup(req, c).ok());
    return c;
  }
};

TEST_F(CustomerEntryTest, NewCustomerFormOpensWithTheProposedNumberAndDefaults) {
  ui.onModal("802", [](ScriptedDialog& d) {
    EXPECT_EQ(d.title(), "NEW CUSTOMER");
    EXPECT_EQ(d.text(kNumber), "6");
    EXPECT_EQ(d.selection(kTaxCodeList), 1);
    EXPECT_EQ(d.items(kTaxCodeList), (std::vector<std::string>{"0", "1", "2"}));
    EXPECT_EQ(d.text(kGroup), "1");
    EXPECT_EQ(d.text(kTransactions), "0");
    EXPECT_EQ(d.text(kBalance), "0");
    EXPECT_EQ(d.text(kTotalPurchases), "0");
    EXPECT_EQ(d.text(kCreditLimit), "2000");
    ASSERT_EQ(d.items(kTermsList).size(), 8u);
    EXPECT_EQ(d.items(kTermsList)[7], "180 days, 50% disc");
    EXPECT_EQ(d.selection(kTermsList), 0);
    EXPECT_TRUE(d.shown(kNext));
    EXPECT_TRUE(d.shown(kBalance));
    // type acts as the keyboard does, so capitals are applied to the name. The email typed next
    // keeps its small letters. setText, used in other tests, puts the text in as it stands.
    d.type(kName, "brown & co");
    EXPECT_EQ(d.text(kName), "BROWN & CO");  // typed letters become capitals
    d.type(kEmail, "Info@Brown.example");
    d.type(kCard1, "5500 0000 0000 0004");
    // The list counts from 0 and the stored terms code from 1, so entry 3 is read back below as
    // terms 4. The amend form goes the other way: terms 2 selects entry 1.
    d.choose(kTermsList, 3);
    d.press(1);
  });
  NewCustomer(t());
  EXPECT_TRUE(ui.messages().empty());
  const CustomerRecord c = Stored(6);
  EXPECT_EQ(ReadText(c.name), "BROWN & CO");
  EXPECT_EQ(ReadText(c.email), "Info@Brown.example");
  // The unary plus passes the value of the field to the macro instead of a reference into the
  // record.
  EXPECT_EQ(+c.terms, 4);
  EXPECT_EQ(+c.creditLimit, 2000.0f);
  // The mask keeps the length of what was typed and shows its last four characters. The 19
  // characters typed, spaces included, give 15 stars and 0004.
  EXPECT_EQ(ReadText(c.card1), "***************0004");
  EXPECT_NE(Log().find("\r\nNew customer: 09:05 Fri 18 Dec 26\r\nAssoc: 1, Manager\r\n"
                       "Customer 6, BROWN & CO\r\n"),
            std::string::npos)
      << Log();
}

// A failed name check does not lose the entry. The form opens a second time in its amend layout,
// already filled in, and OK there still stores a new customer.
TEST_F(CustomerEntryTest, OneLetterNameIsRefusedWithTheSoundAndComesBackAsAmendWithTheEntry) {
  ui.onModal("802", [](ScriptedDialog& d) {
    d.type(kName, "B");
    d.type(kBalance, "25.50");
    d.type(kRoad, "kept road");
    d.press(1);
  });
  ui.onModal("802", [this](ScriptedDialog& d) {
    EXPECT_EQ(d.title(), "Amend customer");
    EXPECT_FALSE(d.shown(kNext));
    EXPECT_FALSE(d.shown(kBalance));
    EXPECT_FALSE(d.shown(kBalanceLabel));
    EXPECT_EQ(d.text(kName), "B");
    EXPECT_EQ(d.text(kRoad), "KEPT ROAD");
    // The reopened form hides the balance, so the value typed the first time is checked in the
    // terminal's own customer record. It has to survive there to reach the stored customer; 25.5
    // is exact in a float, so plain equality works.
    EXPECT_EQ(+t().customer.balance, 25.5f);
    d.setText(kName, "BE");
    d.press(1);
  });
  NewCustomer(t());
  EXPECT_EQ(ui.sounds(), std::vector<Wave>{kWaveRejected});
  EXPECT_EQ(MessageTexts(),
            std::vector<std::string>{"The name must have at least two characters. / Problem"});
  // A number was asked for each opening of the form; the stored customer has the balance
  // typed the first time.
  EXPECT_EQ(ReadText(Stored(7).name), "");  // 6 and 7 were proposed; 6 was used
  const CustomerRecord c = Stored(6);
  EXPECT_EQ(ReadText(c.name), "BE");
  EXPECT_EQ(+c.balance, 25.5f);
}

// Each row is typed into a fresh form. The limits are inclusive: groups 1 and 2000 are stored
// while 0 and 2001 are refused, and 100000000000000001 is one above the top number 10^17. A digit
// as first character of the name passes. Stored rows need numbers of their own, because a number
// in use is refused by the server.
TEST_F(CustomerEntryTest, ChecksOfANewCustomer) {
  const struct {
    const char* number;
    const char* name;
    const char* group;
    const char* message;  // empty: stored
  } cases[] = {
      {"0", "AB", "1", "Number outside range."},
      {"100000000000000001", "AB", "1", "Number outside range."},
      {"40", "AB", "0", "Invalid category (1-2000)"},
      {"41", "AB", "2001", "Invalid category (1-2000)"},
      {"42", "AB", "1", ""},
      {"43", "AB", "2000", ""},
      {"44", "A\xC3\x89T", "1", "Invalid characters in name."},  // accented second letter
      {"45", "1A", "1", ""},
  };
  for (const auto& c : cases) {
    ui.onModal("802", [&](ScriptedDialog& d) {
      d.setText(kNumber, c.number);
      d.setText(kName, c.name);
      d.setText(kGroup, c.group);
      d.press(1);
    });
    // A refused entry opens the form again, so a second script is queued to cancel it. It is added
    // for refused rows alone, since a stored row would leave it waiting and the next row would
    // pick it up.
    if (c.message[0] != '\0') ui.onModal("802", [](ScriptedDialog& d) { d.press(2); });
    // Messages pile up over the whole loop, so each row compares against the count taken just
    // before its call.
    const std::size_t before = ui.messages().size();
    NewCustomer(t());
    if (c.message[0] == '\0') {
      EXPECT_EQ(ui.messages().size(), before) << c.number;
      EXPECT_EQ(ReadText(Stored(std::stoll(c.number)).name), c.name) << c.number;
    } else {
      // ASSERT, because the next line reads the last message and must not run if none was added.
      ASSERT_EQ(ui.messages().size(), before + 1) << c.number;
      EXPECT_EQ(ui.messages().back().text, c.message) << c.number;
    }
  }
}

// Next stores the entry like OK and then starts over with an empty form. The second form asks for
// a number again, and as 6 is now taken it gets 7. Cancelling it leaves 7 unused.
TEST_F(CustomerEntryTest, NextSavesAndOpensAnEmptyFormWithTheNextNumber) {
  ui.onModal("802", [](ScriptedDialog& d) {
    d.type(kName, "FIRST");
    d.type(kRoad, "A ROAD");
    d.press(kNext);
  });
  ui.onModal("802", [](ScriptedDialog& d) {
    EXPECT_EQ(d.title(), "NEW CUSTOMER");
    EXPECT_EQ(d.text(kNumber), "7");
    EXPECT_EQ(d.text(kName), "");
    EXPECT_EQ(d.text(kRoad), "");
    d.press(2);
  });
  NewCustomer(t());
  EXPECT_EQ(ReadText(Stored(6).name), "FIRST");
  EXPECT_EQ(ReadText(Stored(7).name), "");
}

TEST_F(CustomerEntryTest, RefusalsAndFailuresOfTheServer) {
  // Number 5 is in use: operation 7 answers 3.
  ui.onModal("802", [](ScriptedDialog& d) {
    d.setText(kNumber, "5");
    d.setText(kName, "DUPLICATE");
    d.press(1);
  });
  NewCustomer(t());
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"In use / Server refused update request."});
  // The log entry belongs to a successful update, so a refused one must leave no trace of a new
  // customer.
  EXPECT_EQ(Log().find("New customer"), std::string::npos);

  // The server has gone before the number is asked.
  link.failFrom = link.calls;
  NewCustomer(t());
  EXPECT_EQ(ui.messages().back().text, "Network error");
  EXPECT_EQ(ui.messages().back().caption, "Problem");
}

// The two operations share result codes but not all texts: 3 and 8 read differently for adding and
// amending. A code outside the known ones, such as -7, gets the same text as 1.
TEST_F(CustomerEntryTest, RefusalTextsOfBothOperations) {
  const struct {
    int result;
    const char* add;
    const char* amend;
  } cases[] = {{3, "In use", "Item no longer exists"},
               {4, "File error", "File error"},
               {8, "Insuffient memory", "Unable to process"},
               {1, "Invalid number", "Invalid number"},
               {-7, "Invalid number", "Invalid number"}};
  for (const auto& c : cases) {
    EXPECT_EQ(NewCustomerRefusal(c.result), c.add);
    EXPECT_EQ(AmendCustomerRefusal(c.result), c.amend);
  }
}

// The form receives the card number already masked. Pressing OK with the mask untouched must not
// count as a new card number, while any other text typed there replaces the stored one.
TEST_F(CustomerEntryTest, AmendShowsTheCustomerAndKeepsTheCardWhenItsMaskComesBack) {
  answers = {"5"};
  ui.onModal("802", [](ScriptedDialog& d) {
    EXPECT_EQ(d.title(), "Amend customer");
    EXPECT_EQ(d.text(kNumber), "5");
    EXPECT_EQ(d.text(kName), "SMITH AND SONS");
    EXPECT_EQ(d.text(kCreditLimit), "1500.00");
    EXPECT_EQ(d.selection(kTermsList), 1);
    EXPECT_EQ(d.text(kCard1), "************1111");
    EXPECT_FALSE(d.shown(kBalance));
    d.setText(kRoad, "9 NEW ROAD");
    d.press(1);
  });
  AmendCustomer(t(), ScriptedPrompts());
  EXPECT_EQ(titles, std::vector<std::string>{"Amend customer"});
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"Complete / Customer update"});
  // The entry includes the balance although the amend form does not show that field.
  EXPECT_NE(Log().find("Customer update: 09:05 Fri 18 Dec 26\r\nAssoc: 1, Manager\r\nCustomer 5, "
                       "SMITH AND SONS\r\nBalance: 12.50\r\n"),
            std::string::npos);
  CustomerRecord c = Stored(5);
  EXPECT_EQ(ReadText(c.road), "9 NEW ROAD");
  EXPECT_EQ(ReadText(c.card1), "************1111");  // the number stayed

  // A new number replaces it.
  answers = {"5"};
  ui.onModal("802", [](ScriptedDialog& d) {
    d.setText(kCard1, "378282246310005");
    d.press(1);
  });
  AmendCustomer(t(), ScriptedPrompts());
  // The new number has 15 digits, so its mask is 11 stars and the last four, which shows that the
  // old 16-digit number is gone.
  EXPECT_EQ(ReadText(Stored(5).card1), "***********0005");
}

// Amending is more lenient about the second letter than adding: a small or accented one passes
// here, while a small first letter is still refused. The rows share customer 5, and a row that
// completes renames it. The next row is not disturbed, because it finds the customer by number and
// sets name and group itself.
TEST_F(CustomerEntryTest, ChecksOfAnAmendment) {
  const struct {
    const char* number;
    const char* name;
    const char* group;
    bool manualNumber;
    const char* message;
  } cases[] = {
      {"5", "Sm", "1", false, "Complete"},         // a small second letter passes
      {"5", "S\xC3\xA9", "1", false, "Complete"},  // so does an accented one
      {"5", "sM", "1", false, "Invalid characters in name."},
      {"5", "S", "1", false, "The name must have at least two characters."},
      {"6", "SMITH", "1", false, "Number cannot be changed"},
      {"5", "SMITH", "2001", false, "Invalid category (1-2000)"},
      {"", "SMITH", "1", true, "Number cannot be changed"},  // the number was not typed again
  };
  for (const auto& c : cases) {
    // With this option on, the amend form opens with an empty number field that has the focus, and
    // the operator must type the number again. Set for each row, so that a row never inherits the
    // value of the one before.
    t().live.setOption(kOptManualCustomerNumber, c.manualNumber ? 1 : 0);
    answers = {"5"};
    ui.onModal("802", [&](ScriptedDialog& d) {
      if (c.manualNumber) {
        EXPECT_EQ(d.text(kNumber), "");
        EXPECT_EQ(d.focused(), kNumber);
      }
      // An empty number in the table means that the field is left as the form opened it. In the
      // manual row it therefore stays empty and is refused.
      if (c.number[0] != '\0') d.setText(kNumber, c.number);
      d.setText(kName, c.name);
      d.setText(kGroup, c.group);
      d.press(1);
    });
    AmendCustomer(t(), ScriptedPrompts());
    ASSERT_FALSE(ui.messages().empty());
    EXPECT_EQ(ui.messages().back().text, c.message) << c.name << " " << c.number;
  }
  EXPECT_TRUE(ui.sounds().empty());  // amendments are refused without the sound
}

// A text answer goes to the browse form first. Cancel there must end the whole operation before
// the amend form opens, and OK hands the customer shown to the amend form.
TEST_F(CustomerEntryTest, AmendByNameUsesTheBrowseFormWhoseCancelStops) {
  answers = {"smith"};
  ui.onModal("804", [](ScriptedDialog& d) { d.press(2); });
  AmendCustomer(t(), ScriptedPrompts());
  EXPECT_TRUE(ui.messages().empty());

  answers = {"smith"};
  ui.onModal("804", [](ScriptedDialog& d) { d.press(1); });
  ui.onModal("802", [](ScriptedDialog& d) {
    EXPECT_EQ(d.text(kNumber), "5");
    d.press(2);
  });
  AmendCustomer(t(), ScriptedPrompts());
  EXPECT_TRUE(ui.messages().empty());
}

TEST_F(CustomerEntryTest, GarbageFromOperationThreeStopsBeforeTheForm) {
  // A server that proposes no usable number ("0" once every number were taken).
  for (const char* garbage : {"0", "100000000000000001", "-5", ""}) {
    // Replaces the number that the server proposes. The values are zero, one above 10^17, a
    // negative number and an empty text. No form is scripted, as the check comes before it opens.
    link.proposal = garbage;
    const std::size_t before = ui.messages().size();
    NewCustomer(t());
    ASSERT_EQ(ui.messages().size(), before + 1) << garbage;
    EXPECT_EQ(ui.messages().back().text, "Unable to get member parameters") << garbage;
    EXPECT_EQ(ui.messages().back().caption, "Problem with server") << garbage;
  }
}

// Once the top number 10^17 exists the real server still proposes a free one.
TEST_F(CustomerEntryTest, TheTopNumberTakenStillLeavesAProposal) {
  // The import goes straight into the database after SetUp has called Serve, so the proposal must
  // take account of a customer added later.
  ASSERT_TRUE(ImportCustomersCsv(db_, "number,name\n100000000000000000,LAST ONE\n").ok());
  ui.onModal("802", [](ScriptedDialog& d) {
    // Which free number is proposed is left open; the test asks for one that is neither 0 nor
    // empty.
    EXPECT_NE(d.text(kNumber), "0");
    EXPECT_FALSE(d.text(kNumber).empty());
    d.press(2);
  });
  NewCustomer(t());
  EXPECT_TRUE(MessageTexts().empty());
}

}  // namespace
}  // namespace orvo::testing
