// Customers added and amended, sales and refunds committed: answers, stock, accounts, numbering
// and replays.
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "shop/customer_store.h"
#include "shop/item_store.h"
#include "shop/transaction_store.h"
#include "shop_fixture.h"

namespace orvo::testing {
namespace {

// Sends till records to a running shop, checks the answer, then reads the database through a
// separate connection to see what was kept. A stored sale or refund is answered with its
// transaction number plus 21, so 22 is the first one; smaller answers are refusals, and one code
// can mean different things for sales, refunds and customers. The expected figures build on the
// fixture's starting data, such as 100 of item 4 and a balance of 100 for customer 1. Within a
// test the commits must keep their order, because numbers, stock and balances carry on from one to
// the next.
class Commits : public ShopFixture {
 protected:
  // Gives -999 when the item is unknown or the read fails. Zero or -1 would not do for that, since
  // both are real stock figures here: item 15 sells down to 0 and item 21 to -1.
  std::int64_t stock(std::int64_t item) {
    auto c = Connection::open(db_, SqliteDb::Mode::kReadWrite);
    auto s = ItemStock(*c, item);
    return s.ok() && *s ? **s : -999;
  }
  // An unknown number or a failed read gives a default row, so a missing customer shows up as
  // wrong field values in the caller's checks.
  CustomerRow customer(std::int64_t n) {
    auto c = Connection::open(db_, SqliteDb::Mode::kReadWrite);
    auto row = CustomerByNumber(*c, n);
    return row.ok() && *row ? **row : CustomerRow{};
  }
  // The newest transaction comes first: after two sales rows[0] is number 2, and back() is the
  // oldest. A failed read gives an empty list, the same result as a database without transactions.
  std::vector<TransactionRow> stored() {
    auto c = Connection::open(db_, SqliteDb::Mode::kReadWrite);
    auto rows = RecentTransactions(*c, 0, true);
    return rows.ok() ? *rows : std::vector<TransactionRow>{};
  }
};

// Adding is answered 0 when stored, 1 when the record itself is refused and 3 when the number is
// taken. Amending uses 3 for the opposite case, a number that is not there.
TEST_F(Commits, AddAndAmendCustomerAnswers) {
  EXPECT_EQ(shop_->addCustomer(NewCustomerRecord(1)), 3);  // "In use"
  EXPECT_EQ(shop_->addCustomer(NewCustomerRecord(0)), 1);
  // With the 0 above, this tries the numbers just outside both ends of the accepted range.
  EXPECT_EQ(shop_->addCustomer(NewCustomerRecord(CustomerRecord::kMaxNumber + 1)), 1);
  EXPECT_EQ(shop_->addCustomer(NewCustomerRecord(8, "A")), 1);
  CustomerRecord unterminated = NewCustomerRecord(8);
  // Fills the whole field and leaves no closing NUL, so a reader that trusted the terminator would
  // run on into the next field.
  std::memset(unterminated.road, 'R', sizeof unterminated.road);
  EXPECT_EQ(shop_->addCustomer(unterminated), 1);
  CustomerRecord nan = NewCustomerRecord(8);
  nan.balance = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(shop_->addCustomer(nan), 1);

  // Customer 8 was refused three times above. Had one of those records been stored, this would be
  // answered 3 for a number in use instead of 0.
  EXPECT_EQ(shop_->addCustomer(NewCustomerRecord(8, "NEW SHOP")), 0);
  CustomerRow added = customer(8);
  EXPECT_EQ(added.name, "NEW SHOP");
  EXPECT_DOUBLE_EQ(added.balance, 25);
  EXPECT_EQ(added.lastUsed, "NEW");
  EXPECT_EQ(added.origination.size(), 10u);

  EXPECT_EQ(shop_->amendCustomer(NewCustomerRecord(99)), 3);  // "Item no longer exists"
  CustomerRecord amend = NewCustomerRecord(1, "SMITH JOHN");
  WriteText(amend.town, "BROOKVILLE");
  // An added customer brings a balance along (25 above), but an amendment must not: the town
  // changes while the balance stays at 100.
  amend.balance = 9999;  // the account is the server's
  EXPECT_EQ(shop_->amendCustomer(amend), 0);
  EXPECT_EQ(customer(1).town, "BROOKVILLE");
  EXPECT_DOUBLE_EQ(customer(1).balance, 100);
}

TEST_F(Commits, SaleRefusals) {
  auto unknownCustomer = Sale({4});
  unknownCustomer->customerNumber = 77;
  EXPECT_EQ(shop_->commitSale(*unknownCustomer), 2);
  // One unknown line refuses the whole sale. Item 4 is known and in stock, yet its count is still
  // 100 at the end.
  EXPECT_EQ(shop_->commitSale(*Sale({4, 999})), 4);
  EXPECT_EQ(shop_->commitSale(*Sale({21})), 5);          // none in stock
  // Stock is checked against the sum of the lines for one item. Line by line each of these asks
  // for 1 of 2 and would pass; together they ask for 3.
  EXPECT_EQ(shop_->commitSale(*Sale({15, 15, 15})), 5);  // two in stock, three sold

  auto empty = Sale({4});
  empty->count = 0;
  auto tooMany = Sale({4});
  // A record has 400 line slots, the last at index 399, so 401 is the first count that would reach
  // past its arrays.
  tooMany->count = 401;
  auto nan = Sale({4});
  // Infinity here and NaN in the next record cover both kinds of value that are not finite, one in
  // a total and one in a line.
  nan->grandTotal = std::numeric_limits<float>::infinity();
  auto lineNan = Sale({4});
  lineNan->lineTotal[0] = std::numeric_limits<float>::quiet_NaN();
  auto unterminated = Sale({4});
  std::memset(unterminated->descriptions[0], 'D', 40);
  auto noComputerEnd = Sale({4});
  std::memset(noComputerEnd->computerName, 'C', 40);
  for (auto* bad : {empty.get(), tooMany.get(), nan.get(), lineNan.get(), unterminated.get(),
                    noComputerEnd.get()}) {
    EXPECT_EQ(shop_->commitSale(*bad), 1);
  }
  EXPECT_TRUE(stored().empty());
  EXPECT_EQ(stock(15), 2);
  EXPECT_EQ(stock(4), 100);
}

// Values no till produces are refused as "Invalid number", sales and refunds alike, and
// nothing of them is stored.
TEST_F(Commits, ImplausibleRecordsAreRefused) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  // A name for the failure output and a change that spoils one thing in an otherwise good record.
  // The same change is applied to a sale and to a refund, so it may touch just the fields both
  // kinds use alike.
  struct Case {
    const char* what;
    std::function<void(TransactionRecord&)> spoil;
  } cases[] = {
      {"negative grand total", [](TransactionRecord& r) { r.grandTotal = -1.0f; }},
      {"clerk 0", [](TransactionRecord& r) { r.clerk = 0; }},
      {"clerk -1", [](TransactionRecord& r) { r.clerk = -1; }},
      {"clerk 100", [](TransactionRecord& r) { r.clerk = 100; }},
      {"NaN paid by card", [](TransactionRecord& r) { r.paidEft = kNaN; }},
      {"infinite balance", [](TransactionRecord& r) { r.balanceAfter = -kInf; }},
      {"NaN in an unused float", [](TransactionRecord& r) { r.unused30464[2] = kNaN; }},
      {"NaN in a late unused float", [](TransactionRecord& r) { r.unused31694[39] = kNaN; }},
      {"infinite cost in a line", [](TransactionRecord& r) { r.cost[0] = kInf; }},
      {"item number past the count", [](TransactionRecord& r) { r.itemNumbers[1] = 4; }},
      {"description past the count",
       [](TransactionRecord& r) { std::memcpy(r.descriptions[1], "STALE", 5); }},
      {"amount in the last slot", [](TransactionRecord& r) { r.lineTotal[399] = 1.0f; }},
      {"NaN past the count", [](TransactionRecord& r) { r.tax1[7] = kNaN; }},
  };
  for (const Case& c : cases) {
    // A fresh record for each case keeps the faults apart; with a shared one, an earlier fault
    // would still be there to cause the refusal. Sale({4}) has one line, so index 1 and above lie
    // past its count and must be blank.
    auto sale = Sale({4});
    c.spoil(*sale);
    EXPECT_EQ(shop_->commitSale(*sale), 1) << c.what;
    auto refund = Refund({4}, 0, 0);
    c.spoil(*refund);
    EXPECT_EQ(shop_->commitRefund(*refund), 1) << c.what;
  }
  EXPECT_TRUE(stored().empty());
  EXPECT_EQ(stock(4), 100);

  // Operator 99 and a zero total are still a till's.
  auto full = Sale({4});
  full->clerk = 99;
  // Number 1 also shows that the 26 refused commits above, 13 sales and 13 refunds, used up no
  // number.
  EXPECT_EQ(shop_->commitSale(*full), 1 + 21);
  auto free = Sale({4}, "TILL1", 2, 0.0f);
  EXPECT_EQ(shop_->commitSale(*free), 2 + 21);
}

// More lines than one insert statement holds: every line is stored, in order, once.
TEST_F(Commits, ASaleOfManyLinesKeepsEveryLineInOrder) {
  constexpr int kLines = 60;
  auto sale = Sale({14});
  for (int i = 0; i < kLines; ++i) {
    sale->itemNumbers[i] = i % 2 ? 16 : 14;
    WriteText(sale->descriptions[i], "Line " + std::to_string(i));
    sale->nonTaxable[i] = 1.0f;
    sale->lineTotal[i] = 1.0f;
  }
  sale->count = kLines;
  // Keeps the totals in step with the lines: 60 lines of 1.00, all untaxed and paid in cash.
  sale->totalNonTaxable = sale->subtotal = sale->grandTotal = sale->paidCash = kLines;
  ASSERT_EQ(shop_->commitSale(*sale), 1 + 21);
  EXPECT_EQ(stock(14), 500 - kLines / 2);
  EXPECT_EQ(stock(16), 300 - kLines / 2);
  auto rows = stored();
  ASSERT_EQ(rows.size(), 1u);
  ASSERT_EQ(rows[0].lines.size(), static_cast<std::size_t>(kLines));
  for (int i = 0; i < kLines; ++i) {
    EXPECT_EQ(rows[0].lines[i].description, "Line " + std::to_string(i));
    EXPECT_EQ(rows[0].lines[i].item, i % 2 ? 16 : 14);
  }
}

TEST_F(Commits, SalesAreNumberedGapFreeAndTakeStock) {
  EXPECT_EQ(shop_->commitSale(*Sale({15, 15}, "TILL1", 1)), 1 + 21);
  EXPECT_EQ(shop_->commitSale(*Sale({21}, "TILL1", 2)), 5);  // refused: no number used
  EXPECT_EQ(shop_->commitSale(*Sale({4, 4, 4, 1}, "TILL1", 2)), 2 + 21);
  EXPECT_EQ(stock(15), 0);
  EXPECT_EQ(stock(4), 97);
  EXPECT_EQ(stock(1), 9);
  auto rows = stored();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].number, 2);
  EXPECT_EQ(rows[0].lines.size(), 4u);
  EXPECT_EQ(rows[0].lines[3].item, 1);
  EXPECT_EQ(rows[0].computer, "TILL1");

  // Written straight to the database while the shop is running. The next sale must follow it
  // without a restart, and stock then goes below zero.
  ASSERT_TRUE(SetSetting(db_, "sell_out_of_stock", "1").ok());
  EXPECT_EQ(shop_->commitSale(*Sale({21}, "TILL1", 3)), 3 + 21);
  EXPECT_EQ(stock(21), -1);
}

TEST_F(Commits, CreditSaleUpdatesTheAccount) {
  auto sale = Sale({4, 1}, "TILL1", 1, 5.0f);
  sale->customerNumber = 1;
  WriteText(sale->paymentType, "Credit");
  // Nothing is paid, so the whole sale goes on the account: two lines of 5.00 raise the balance
  // from 100 to 110.
  sale->paidCash = 0;
  EXPECT_EQ(shop_->commitSale(*sale), 1 + 21);
  CustomerRow c = customer(1);
  EXPECT_DOUBLE_EQ(c.balance, 110);
  EXPECT_EQ(c.transactions, 1);
  EXPECT_DOUBLE_EQ(c.totalPurchases, 10);
  EXPECT_EQ(c.lastReference, 1);
  EXPECT_EQ(c.lastUsed.size(), 15u);  // "hh:mmdd/mm/yyyy"
  EXPECT_EQ(c.lastUsed[2], ':');

  auto cash = Sale({4}, "TILL1", 2, 5.0f);  // a customer paying cash: no balance change
  cash->customerNumber = 1;
  EXPECT_EQ(shop_->commitSale(*cash), 2 + 21);
  EXPECT_DOUBLE_EQ(customer(1).balance, 110);
  EXPECT_EQ(customer(1).transactions, 2);
}

TEST_F(Commits, RefundAnswersStockAndCredit) {
  EXPECT_EQ(shop_->commitRefund(*Refund({4}, 0, 0)), 1 + 21);
  EXPECT_EQ(stock(4), 101);
  // The third argument marks the goods as faulty. Money is refunded and a number is used, but item
  // 4 stays at 101 because such goods are not sold again.
  EXPECT_EQ(shop_->commitRefund(*Refund({4}, 1, 1, "TILL1", 2)),
            2 + 21);  // faulty: not back to stock
  EXPECT_EQ(stock(4), 101);

  auto notRefund = Refund({4}, 0, 0, "TILL1", 3);
  WriteText(notRefund->paymentType, "Cash");
  EXPECT_EQ(shop_->commitRefund(*notRefund), 2);
  // This line and the next go one past the accepted values: the repayment kind runs to 3 and the
  // faulty mark to 1.
  EXPECT_EQ(shop_->commitRefund(*Refund({4}, 4, 0, "TILL1", 3)), 2);
  EXPECT_EQ(shop_->commitRefund(*Refund({4}, 0, 2, "TILL1", 3)), 2);
  auto unknown = Refund({4}, 0, 0, "TILL1", 3);
  unknown->customerNumber = 77;
  EXPECT_EQ(shop_->commitRefund(*unknown), 3);
  EXPECT_EQ(shop_->commitRefund(*Refund({4}, 3, 0, "TILL1", 3)), 10);  // credit without a customer
  EXPECT_EQ(shop_->commitRefund(*Refund({999}, 0, 0, "TILL1", 3)), 8);
  auto bad = Refund({4}, 0, 0, "TILL1", 3);
  bad->count = 0;
  EXPECT_EQ(shop_->commitRefund(*bad), 1);

  auto credit = Refund({1, 1}, 3, 0, "TILL1", 3);
  credit->customerNumber = 1;
  // Still number 3 after the seven refusals above. The two lines are 1.00 each, so the balance
  // falls from 100 to 98, and both pieces go back to stock, 10 to 12.
  EXPECT_EQ(shop_->commitRefund(*credit), 3 + 21);  // same numbering as sales
  EXPECT_DOUBLE_EQ(customer(1).balance, 98);
  EXPECT_EQ(stock(1), 12);
  EXPECT_EQ(shop_->commitSale(*Sale({4}, "TILL1", 4)), 4 + 21);
}

// A till that got no answer may send its record again. The same till, the same 7 and the same
// lines make it a replay; time, date and payment may differ. It gets the first number back and
// moves no stock.
TEST_F(Commits, ReplayIsAnsweredWithTheFirstNumber) {
  auto first = Sale({4, 4, 1}, "TILL1", 7);
  EXPECT_EQ(shop_->commitSale(*first), 1 + 21);

  auto again = Sale({4, 4, 1}, "TILL1", 7);  // paid again later, by card
  WriteText(again->time, "10:17");
  WriteText(again->date, "Fri 18 Dec 26 ");
  WriteText(again->paymentType, "EFT");
  again->paidCash = 0;
  again->paidEft = again->grandTotal;
  EXPECT_EQ(shop_->commitSale(*again), 1 + 21);
  EXPECT_EQ(stock(4), 98);
  EXPECT_EQ(stock(1), 9);
  EXPECT_EQ(stored().size(), 1u);

  EXPECT_EQ(shop_->commitSale(*Sale({4, 1}, "TILL1", 7)), 2 + 21);     // other lines: a new sale
  EXPECT_EQ(shop_->commitSale(*Sale({4, 4, 1}, "TILL2", 7)), 3 + 21);  // other till: a new sale
  // From 98, the sale of other lines takes one of item 4 and the other till's sale takes two: 98 -
  // 1 - 2 = 95. The refund then returns two, and its replay none, which gives 97.
  EXPECT_EQ(stock(4), 95);
  EXPECT_EQ(shop_->commitRefund(*Refund({4, 4, 1}, 0, 0, "TILL1", 7)),
            4 + 21);  // a refund is not the sale
  EXPECT_EQ(shop_->commitRefund(*Refund({4, 4, 1}, 1, 0, "TILL1", 7)),
            4 + 21);  // its replay, paid by CH
  EXPECT_EQ(stock(4), 97);
  EXPECT_EQ(stored().size(), 4u);

  // The replay of the till's newest still answers after a restart; so does a late duplicate
  // of the older sale (a server that held it while the till went on), and its payment does
  // not replace the stored one.
  open();
  // The shop has been opened anew, so the replay has to be recognised from what the database
  // holds.
  EXPECT_EQ(shop_->commitRefund(*Refund({4, 4, 1}, 1, 0, "TILL1", 7)), 4 + 21);
  EXPECT_EQ(stored().size(), 4u);
  EXPECT_EQ(shop_->commitSale(*first), 1 + 21);
  EXPECT_EQ(stored().size(), 4u);
  // The oldest row is sale 1. Its replay by card, sent while it was the till's newest, replaced
  // the cash payment; the late cash duplicate just above must not turn it back.
  EXPECT_EQ(stored().back().paymentType, "EFT");
  EXPECT_EQ(stock(4), 97);
}

// Triggers make the inserts into transactions and customers fail inside the database, so the shop
// meets a real failed statement in the middle of its work.
TEST_F(Commits, StorageFailuresAreAnsweredAndUndone) {
  {
    auto c = Connection::open(db_, SqliteDb::Mode::kReadWrite);
    ASSERT_TRUE(c.ok());
    // PostgreSQL needs a separate function for a trigger to call, while an SQLite trigger holds
    // its statement in its own body. Both raise the same text, which the log check below looks
    // for.
    if (c->postgres()) {
      ASSERT_TRUE(c->db()
                      .exec("CREATE FUNCTION full_disk() RETURNS trigger AS $$ BEGIN "
                            "RAISE EXCEPTION 'disk full'; END $$ LANGUAGE plpgsql")
                      .ok());
      for (const char* sql : {"CREATE TRIGGER full_disk BEFORE INSERT ON transactions FOR EACH "
                              "ROW EXECUTE FUNCTION full_disk()",
                              "CREATE TRIGGER full_disk2 BEFORE INSERT ON customers FOR EACH "
                              "ROW EXECUTE FUNCTION full_disk()"}) {
        ASSERT_TRUE(c->db().exec(sql).ok()) << sql;
      }
    } else {
      ASSERT_TRUE(c->db()
                      .exec("CREATE TRIGGER full_disk BEFORE INSERT ON transactions "
                            "BEGIN SELECT RAISE(ABORT, 'disk full'); END")
                      .ok());
      ASSERT_TRUE(c->db()
                      .exec("CREATE TRIGGER full_disk2 BEFORE INSERT ON customers "
                            "BEGIN SELECT RAISE(ABORT, 'disk full'); END")
                      .ok());
    }
  }
  EXPECT_EQ(shop_->commitSale(*Sale({4, 4})), 6);  // "File log trail error 1"
  EXPECT_EQ(shop_->commitRefund(*Refund({4}, 0, 0)), 5);
  EXPECT_EQ(shop_->addCustomer(NewCustomerRecord(9)), 4);  // "File error"
  EXPECT_EQ(stock(4), 100);                                // the failed sale took nothing
  EXPECT_TRUE(stored().empty());
  // The log names what the database said (once a minute for one failure).
  const auto lines = logLines();
  // Calling rfind with position 0 tests whether the line starts with the prefix. The database's
  // own words may stand anywhere after it.
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
    return l.rfind("sale not stored: ", 0) == 0 && l.find("disk full") != std::string::npos;
  })) << (lines.empty() ? "" : lines.front());
  {
    auto c = Connection::open(db_, SqliteDb::Mode::kReadWrite);
    // PostgreSQL wants the table named when a trigger is dropped. The trigger on customers stays,
    // so sales work again from here but adding a customer would still fail.
    ASSERT_TRUE(c->db()
                    .exec(c->postgres() ? "DROP TRIGGER full_disk ON transactions"
                                        : "DROP TRIGGER full_disk")
                    .ok());
  }
  EXPECT_EQ(shop_->commitSale(*Sale({4, 4})), 1 + 21);  // and the number was not used up
}

}  // namespace
}  // namespace orvo::testing
