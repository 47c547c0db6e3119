// Sales on account and refunds from the till's own code against the shop server over loopback
// RPC: the customer's balance and the stock as the server keeps them, a working copy gone
// stale under a second till, and replies lost on the way back.
#include <gtest/gtest.h>

#include <map>

#include "admin/shop_admin.h"
#include "dropping_proxy.h"
#include "link_shop.h"
#include "link_till.h"
#include "lookup/prompts.h"
#include "payment/account_sale.h"
#include "payment/account_templates.h"
#include "payment/refund.h"
#include "server_process.h"
#include "shop/customer_store.h"
#include "shop/transaction_store.h"
#include "store/connection.h"

namespace orvo::testing {
namespace {

// Find customer's prompt answered with the customer's number; the card it shows is closed.
Prompts NumberPrompt(Till& till, std::string number) {
  Prompts p;
  p.titled = [&till, number](std::string_view, std::string_view, std::string& key) {
    key = number;
    till.ui.onModal("803", [](ScriptedDialog& d) { d.press(1); });
    return true;
  };
  p.prompt = [](std::string_view, std::string&) { return false; };
  return p;
}

class AccountLink : public LinkShop {
 protected:
  void SetUp() override {
    LinkShop::SetUp();
    if (HasFatalFailure()) return;
    auto customers =
        ImportCustomersCsv(db_,
                           "number,name,road,group,terms,tax_code,balance,credit_limit\n"
                           "42,Ann Buyer,1 High St,1,1,1,90.00,100.00\n");
    ASSERT_TRUE(customers.ok()) << customers.status().message();
  }
  double balance() {
    auto c = Connection::open(db_, SqliteDb::Mode::kReadWrite);
    auto r = CustomerByNumber(*c, 42);
    return r.ok() && *r ? (*r)->balance : -999;
  }

  // The account sale of what is rung up, left with `button` in the dialog.
  static void PayOnAccountWith(Till& till, int button) {
    till.ui.onModal("806", [button](ScriptedDialog& d) { d.press(button); });
    PayOnAccount(*till.payments, till.window, NumberPrompt(till, "42"));
  }
  // The refund of what is rung up, repaid by `form` (0-3), faulty or back to stock.
  static void Refund(Till& till, int form, bool faulty) {
    till.ui.onModal("807", [form, faulty](ScriptedDialog& d) {
      if (faulty) d.press(refundform::kFaulty);
      d.press(refundform::kCash + form);
      d.press(1);
    });
    RefundBasket(*till.payments, till.window, NumberPrompt(till, "42"));
  }
};

TEST_F(AccountLink, CreditSaleAndRefundsMoveTheServersBalanceAndStock) {
  ServerProcess server(db_, {}, "127.0.0.1:0", (dir_ / "server.log").string());
  ASSERT_NE(server.port(), 0);
  Till till(tillFolder("till"), "TILL1");
  till.runAt(server.address(), 6);

  // On account: 90.00 + 4.50, stock 10 - 1.
  till.ringUp(201);
  PayOnAccountWith(till, account::kCredit);
  ASSERT_EQ(till.t->basket.lineCount(), 0) << till.lastMessage();
  EXPECT_DOUBLE_EQ(balance(), 94.50);
  EXPECT_EQ(stock(201), 9);

  // Paid in cash through the dialog: the balance stays.
  till.ringUp(202);
  PayOnAccountWith(till, account::kCash);
  EXPECT_DOUBLE_EQ(balance(), 94.50);
  EXPECT_EQ(stock(202), 9);

  // A cash refund back to stock.
  till.ringUp(201);
  Refund(till, 0, false);
  EXPECT_NE(till.lastMessage().find(" committed / Transaction successful"), std::string::npos)
      << till.lastMessage();
  EXPECT_EQ(stock(201), 10);
  EXPECT_DOUBLE_EQ(balance(), 94.50);
  EXPECT_NEAR(till.t->counters[TillCounters::kCashRefunds], -4.50, 1e-9);

  // A faulty refund credited to the account: off the balance, not back to stock.
  till.ringUp(202);
  Refund(till, 3, true);
  EXPECT_EQ(stock(202), 9);
  EXPECT_DOUBLE_EQ(balance(), 88.50);
  EXPECT_NEAR(till.t->counters[TillCounters::kCashRefunds], -4.50, 1e-9);

  const auto rows = stored();  // newest first
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_TRUE(rows[0].refund);
  EXPECT_EQ(rows[0].itemsFaulty, 1);
  EXPECT_EQ(rows[0].customer, 42);
  EXPECT_TRUE(rows[1].refund);
  EXPECT_EQ(rows[1].itemsFaulty, 0);
  EXPECT_FALSE(rows[2].refund);
  EXPECT_EQ(rows[2].paymentType, "Cash");
  EXPECT_EQ(rows[3].paymentType, "Credit");
  // The numbers run on from the server's answers.
  EXPECT_EQ(till.t->live.nextTransactionNumber, rows[0].number + 1);
  const std::string log = Slurp(till.sys.folder / "bun4.dat");
  EXPECT_NE(log.find("Payment type: Credit\r\nCustomer: 42 Ann Buyer\r\n"), std::string::npos);
  EXPECT_NE(log.find("Form: Cash\r\nCustomer: 0 \r\n"), std::string::npos);
  EXPECT_NE(log.find("Form: Credit\r\nCustomer: 42 Ann Buyer\r\n"), std::string::npos);
}

// Till B shows the customer at 90.00; before B's operator chooses Credit, till A puts 4.50 on
// the same account. B's record carries the balance B saw; the server adds to its own.
TEST_F(AccountLink, BalanceIsTheServersEvenWhenTheTillsCopyIsStale) {
  ServerProcess server(db_, {}, "127.0.0.1:0", (dir_ / "server.log").string());
  ASSERT_NE(server.port(), 0);
  Till a(tillFolder("a"), "TILLA"), b(tillFolder("b"), "TILLB");
  a.runAt(server.address(), 6);
  b.runAt(server.address(), 6);
  a.ringUp(201);
  b.ringUp(202);
  b.ui.onModal("806", [&](ScriptedDialog& d) {
    PayOnAccountWith(a, account::kCredit);
    EXPECT_DOUBLE_EQ(balance(), 94.50);
    d.press(account::kCredit);
  });
  PayOnAccount(*b.payments, b.window, NumberPrompt(b, "42"));
  ASSERT_EQ(b.t->basket.lineCount(), 0) << b.lastMessage();
  EXPECT_FLOAT_EQ(+b.t->customer.balance, 96.00f);  // what B's copy thinks
  EXPECT_DOUBLE_EQ(balance(), 100.50);              // what the server keeps
  const auto rows = stored();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].customer, 42);
  EXPECT_EQ(rows[1].customer, 42);
}

// Through the proxy the fault table uses: the first reply of the account sale and of the
// refund is lost. The till says "Network error" and keeps the Basket; paying again stores
// each once, under its first number, and moves balance and stock once.
TEST_F(AccountLink, LostRepliesAreRetriedAndStoredOnce) {
  ServerProcess server(db_, {}, "127.0.0.1:0", (dir_ / "server.log").string());
  ASSERT_NE(server.port(), 0);
  const int port = server.port();
  DroppingProxy proxy([port] { return port; },
                      [](int call) {
                        return call % 2 == 0 ? DroppingProxy::Fault::kDropReply
                                             : DroppingProxy::Fault::kNone;
                      });
  ASSERT_NE(proxy.port(), 0);
  Till till(tillFolder("till"), "TILL1");
  till.runAt(proxy.address(), 6);

  till.ringUp(201);
  ASSERT_EQ(till.t->basket.lineCount(), 1) << till.lastMessage();
  PayOnAccountWith(till, account::kCredit);
  EXPECT_EQ(till.lastMessage(), "Network error / Problem");
  ASSERT_EQ(till.t->basket.lineCount(), 1);
  PayOnAccountWith(till, account::kCredit);
  ASSERT_EQ(till.t->basket.lineCount(), 0) << till.lastMessage();
  EXPECT_DOUBLE_EQ(balance(), 94.50);
  EXPECT_EQ(stock(201), 9);

  till.ringUp(202);
  Refund(till, 3, false);
  EXPECT_EQ(till.lastMessage(), "Network error / Problem");
  ASSERT_EQ(till.t->basket.lineCount(), 1);
  Refund(till, 3, false);
  ASSERT_EQ(till.t->basket.lineCount(), 0) << till.lastMessage();
  EXPECT_DOUBLE_EQ(balance(), 88.50);
  EXPECT_EQ(stock(202), 11);
  EXPECT_EQ(proxy.commitCalls(), 4);

  const auto rows = stored();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].replays, 1);
  EXPECT_EQ(rows[1].replays, 1);
  EXPECT_TRUE(rows[0].refund);
  EXPECT_EQ(till.t->live.nextTransactionNumber, rows[0].number + 1);
}

}  // namespace
}  // namespace orvo::testing
