// The sale on account: the credit limit, the "Customer transaction" dialog, the untaxed
// customer, the working copy and the Credit entry.
#include "payment/account_sale.h"

#include <map>

#include "account_fixture.h"
#include "payment/account_templates.h"

namespace orvo::test {
namespace {

// Drives the sale on account from the customer search to the server's answer, with the screen, the
// prompts and the server scripted. The helper sets handlers for the customer card and for dialog
// 806 and then calls PayOnAccount; the handlers run inside that call, and the second copies the
// dialog's fields and colours before it presses the chosen button. The tests compare those copies,
// the record the server received and the till's own state. The figures start from customer 42, who
// owes 90.00 with a limit of 100.00.
class AccountSaleTest : public AccountTest {
 protected:
  // Runs the sale; the dialog is left with `button`, and `seen` receives the dialog's fields.
  void pay(int button) {
    expectCard();
    ui.onModal("806", [this, button](ScriptedDialog& d) {
      // The map outlives one call, so texts from an earlier dialog in the same test must go first.
      fields.clear();
      for (int id : ids) fields[id] = d.text(id);
      // A control without a background of its own gets no entry, because background returns an
      // empty optional for it.
      for (int id : ids)
        if (auto c = d.background(id)) colours[id] = *c;
      // Pressed last, so the copies show the dialog as it stood before the button acted.
      d.press(button);
    });
    PayOnAccount(*payments, window, prompts);
  }
  const std::vector<int> ids = {account::kTransaction, account::kTime,
                                account::kDate,        account::kClerk,
                                account::kSubtotal,    account::kTax1,
                                account::kTax2,        account::kTotal,
                                account::kSaleTotal,   account::kCustomer,
                                account::kName,        account::kRoad,
                                account::kTelephone,   account::kCreditLimit,
                                account::kTaxCode,     account::kPreviousBalance,
                                account::kBalance,     account::kLast,
                                account::kTransactions};
  std::map<int, std::string> fields;
  std::map<int, Rgb> colours;
};

// Over means strictly over: 9000 + 1000 cents against 10000 passes, 9000 + 1001 does not. The last
// row shows that a limit of 0 is a real limit, which a single cent exceeds.
TEST_F(AccountSaleTest, CreditLimitIsComparedInWholeCents) {
  struct Case {
    double balance, total, limit;
    bool over;
  } cases[] = {
      {90.00, 10.00, 100.00, false},   {90.00, 10.01, 100.00, true},
      {89.99f, 10.01f, 100.00, false},  // float sums a hair under or over stay equal
      {0.10f, 0.20f, 0.30f, false},    {0, 0.01, 0, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(OverCreditLimit(c.balance, c.total, c.limit), c.over)
        << c.balance << " + " << c.total << " vs " << c.limit;
}

TEST_F(AccountSaleTest, ExceededAsksAndCancelStops) {
  saleOf(10.01f);
  expectCard();
  // No handler is set for dialog 806 in this first attempt, because Cancel has to return before
  // that dialog opens. The basket keeps its line, so the second attempt below can pay the same
  // sale.
  ui.answer("Exceeded", kAnswerCancel);
  PayOnAccount(*payments, window, prompts);
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_EQ(ui.messages()[0].caption, "Credit limit");
  EXPECT_EQ(ui.messages()[0].buttons, Buttons::kOkCancel);
  EXPECT_EQ(ui.messages()[0].icon, Icon::kWarning);
  EXPECT_TRUE(account.sent.empty());
  EXPECT_EQ(t->basket.lineCount(), 1);

  // OK goes on to the dialog and the sale.
  ui.answer("Exceeded", kAnswerOk);
  pay(account::kCredit);
  EXPECT_EQ(account.sent.size(), 1u);
}

// The boundary from the customer's side: 90.00 + 10.00 equals the limit of 100.00, so no question
// appears and the sale is sent at once.
TEST_F(AccountSaleTest, TenOnNinetyOfAHundredIsNotWarned) {
  saleOf(10.00f);
  pay(account::kCredit);
  EXPECT_TRUE(ui.messages().empty());
  ASSERT_EQ(account.sent.size(), 1u);
}

TEST_F(AccountSaleTest, CreditSaleMovesTheBalanceAndLogsItsEntry) {
  saleOf(10.00f);
  pay(1);  // Enter is Credit
  ASSERT_EQ(account.sent.size(), 1u);
  const TransactionRecord& s = *account.sent.back();
  EXPECT_EQ(ReadText(s.paymentType), "Credit");
  // EXPECT_EQ takes its arguments by reference; the unary plus hands it a temporary value instead
  // of the record's own field.
  EXPECT_EQ(+s.customerNumber, 42);
  EXPECT_EQ(ReadText(s.customerName), "Ann Buyer");
  EXPECT_EQ(ReadText(s.customerRoad), "1 High St");
  EXPECT_EQ(ReadText(s.customerTown), "Leeds");
  EXPECT_EQ(ReadText(s.customerTelephone), "0113 555");
  // Nothing is paid now, so the cash, cheque and EFT amounts stay 0 and the whole 10.00 goes onto
  // the balance, 90.00 to 100.00.
  EXPECT_EQ(+s.paidCash + s.paidCheque + s.paidEft, 0.0f);
  EXPECT_FLOAT_EQ(+s.balanceBefore, 90.0f);
  EXPECT_FLOAT_EQ(+s.balanceAfter, 100.0f);
  EXPECT_EQ(+s.number, 1000);
  EXPECT_EQ(+s.clerk, 3);
  EXPECT_EQ(ReadText(s.time), "14:05");
  // The working copy as the sale left it.
  EXPECT_FLOAT_EQ(+t->customer.balance, 100.0f);
  // The fixture's customer had 4 transactions and no purchases, so one sale of 10.00 gives 5 and
  // 10.00.
  EXPECT_EQ(+t->customer.transactions, 5);
  EXPECT_FLOAT_EQ(+t->customer.totalPurchases, 10.0f);
  EXPECT_EQ(+t->customer.lastReference, 1000);
  // Time and date are joined without a separator: "14:05" followed by "18/12/2026". The fixture's
  // earlier value has the same shape.
  EXPECT_EQ(ReadText(t->customer.lastUsed), "14:0518/12/2026");
  // The Credit entry; the commit wrote none of its own.
  EXPECT_EQ(log(),
            "\r\n14:05 18/12/2026 Sale: 1000, Total: 10.00\r\n"
            "Clerk: 3, Alice   Items: 1\r\n"
            "Payment type: Credit\r\n"
            "Customer: 42 Ann Buyer\r\n");
  // A credit sale counts nowhere in the till; the next sale follows the server's number.
  for (double v : t->counters.value) EXPECT_EQ(v, 0.0);
  EXPECT_EQ(t->basket.lineCount(), 0);
  EXPECT_EQ(t->live.nextTransactionNumber, 1001);
}

// A customer can be chosen and the sale still paid on the spot. Then the amount goes into the
// field and the till counter of that form of payment, and the customer's debt does not move.
TEST_F(AccountSaleTest, PaidAtOnceKeepsTheBalanceAndFillsItsAmount) {
  struct Case {
    int button;
    const char* type;
    float TransactionRecord::*amount;
    int counter;
  } cases[] = {
      {account::kCash, "Cash", &TransactionRecord::paidCash, TillCounters::kCashSales},
      {account::kCheque, "CH", &TransactionRecord::paidCheque, TillCounters::kChequeSales},
      {account::kEft, "EFT", &TransactionRecord::paidEft, TillCounters::kEftSales},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    // Each turn starts with empty counters and no log file, so the checks below see this sale
    // alone.
    t->counters = TillCounters{};
    std::filesystem::remove(folder / "bun4.dat");
    saleOf(12.50f);
    pay(c.button);
    const TransactionRecord& s = *account.sent.back();
    EXPECT_EQ(ReadText(s.paymentType), c.type);
    EXPECT_FLOAT_EQ(s.*(c.amount), 12.50f);
    EXPECT_FLOAT_EQ(+s.balanceBefore, 90.0f);
    // The record carries 0 as the balance after a sale paid at once, not the unchanged 90.00; the
    // working copy checked next is what still holds 90.00.
    EXPECT_FLOAT_EQ(+s.balanceAfter, 0.0f);
    EXPECT_FLOAT_EQ(+t->customer.balance, 90.0f);
    EXPECT_NEAR(t->counters[c.counter], 12.50, 1e-9);
    EXPECT_EQ(log(), "");  // neither the commit nor the account writes a Sale entry here
    // The dialog asks for no amount handed over, so the tendered sum is the total and there is no
    // change.
    EXPECT_EQ(t->tendered, 12.50);
    EXPECT_EQ(t->change, 0);
  }
}

TEST_F(AccountSaleTest, DialogShowsTheSaleAndTheCustomerInTheirColours) {
  addTaxedLine(7, "Widget", 10.00f, 1.75f);
  // Button 2 cancels. The dialog is still filled first, so its texts can be checked without a sale
  // being sent.
  pay(2);
  EXPECT_EQ(fields[account::kTransaction], "1000");
  EXPECT_EQ(fields[account::kTime], "14:05");
  EXPECT_EQ(fields[account::kDate], "Fri 18 Dec 26");
  EXPECT_EQ(fields[account::kClerk], "3, Alice");
  EXPECT_EQ(fields[account::kSubtotal], "10.00");
  EXPECT_EQ(fields[account::kTax1], "1.75");
  EXPECT_EQ(fields[account::kTax2], "0.00");
  EXPECT_EQ(fields[account::kTotal], "11.75");
  EXPECT_EQ(fields[account::kSaleTotal], "11.75");
  EXPECT_EQ(fields[account::kCustomer], "42");
  EXPECT_EQ(fields[account::kName], "Ann Buyer");
  EXPECT_EQ(fields[account::kCreditLimit], "100.00");
  EXPECT_EQ(fields[account::kTaxCode], "1");
  EXPECT_EQ(fields[account::kPreviousBalance], "90.00");
  // The balance as it would be after Credit: 90.00 + 11.75. It is shown even though it lies above
  // the limit.
  EXPECT_EQ(fields[account::kBalance], "101.75");
  // Taken from the customer's last use, "09:1501/12/2026", with the time dropped and the date put
  // in the display form.
  EXPECT_EQ(fields[account::kLast], "Tue 1 Dec 26");
  EXPECT_EQ(fields[account::kTransactions], "4");
  EXPECT_EQ(colours[account::kName], (Rgb{240, 240, 200}));
  EXPECT_EQ(colours[account::kTaxCode], (Rgb{240, 240, 200}));
  EXPECT_EQ(colours[account::kPreviousBalance], (Rgb{200, 200, 200}));
  EXPECT_EQ(colours[account::kSaleTotal], (Rgb{200, 200, 200}));
  // Cancelled: stamped, nothing sent, the sale stays open.
  EXPECT_TRUE(account.sent.empty());
  EXPECT_EQ(t->basket.lineCount(), 1);
  // The customer was stamped on the basket before the dialog opened, and cancelling does not take
  // the number off again.
  EXPECT_EQ(+t->basket.customerNumber, 42);
}

// With tax code 0 the line's 10.00 moves from taxable to non-taxable and its tax of 1.75 is
// dropped, in the line as well as in the totals. The sale falls from 11.75 to 10.00, and the
// balance ends at 100.00 instead of 101.75.
TEST_F(AccountSaleTest, UntaxedCustomerBuysWithoutTax) {
  account.customer.taxCode = 0;
  addTaxedLine(7, "Widget", 10.00f, 1.75f);
  ui.answer("Exceeded", kAnswerOk);  // 90 + 11.75 is over before the tax goes
  pay(account::kCredit);
  EXPECT_EQ(fields[account::kTotal], "10.00");
  // The tax field is left empty for such a customer, whereas a taxed customer with no second tax
  // sees "0.00".
  EXPECT_EQ(fields[account::kTax1], "");
  EXPECT_EQ(fields[account::kBalance], "100.00");
  EXPECT_EQ(colours[account::kTaxCode], (Rgb{240, 0, 0}));
  ASSERT_EQ(account.sent.size(), 1u);
  const TransactionRecord& s = *account.sent.back();
  EXPECT_FLOAT_EQ(+s.totalNonTaxable, 10.0f);
  EXPECT_FLOAT_EQ(+s.totalTaxable, 0.0f);
  EXPECT_FLOAT_EQ(+s.totalTax1, 0.0f);
  EXPECT_FLOAT_EQ(+s.totalTax2, 0.0f);
  EXPECT_FLOAT_EQ(+s.grandTotal, 10.0f);
  EXPECT_FLOAT_EQ(+s.subtotal, 10.0f);
  EXPECT_FLOAT_EQ(+s.nonTaxable[0], 10.0f);
  EXPECT_FLOAT_EQ(+s.taxable[0], 0.0f);
  EXPECT_FLOAT_EQ(+s.tax1[0], 0.0f);
  EXPECT_FLOAT_EQ(+s.lineTotal[0], 10.0f);
  EXPECT_FLOAT_EQ(+s.balanceAfter, 100.0f);
}

TEST_F(AccountSaleTest, WhatStopsBeforeTheServer) {
  // Empty basket.
  PayOnAccount(*payments, window, prompts);
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_EQ(ui.messages()[0].text, "Please select items");
  EXPECT_EQ(ui.messages()[0].caption, "Problem");
  // No customer found by that number: nothing.
  saleOf(5.00f);
  // The scripted server knows only number 42 and answers any other key with a blank customer
  // record.
  typed = "77";
  PayOnAccount(*payments, window, prompts);
  // Search cancelled with no customer chosen before.
  typed.reset();
  t->customer = CustomerRecord{};
  PayOnAccount(*payments, window, prompts);
  // Still the one message from the empty basket: an unknown number and a cancelled search both end
  // silently.
  EXPECT_EQ(ui.messages().size(), 1u);
  EXPECT_TRUE(account.sent.empty());
  EXPECT_TRUE(account.refunds.empty());
  EXPECT_EQ(t->basket.lineCount(), 1);
}

// The two failures differ in what is known. Without an answer the sale stays on the till; answer 2
// is a refusal, so the basket is emptied. Neither writes a log entry or uses up number 1000.
TEST_F(AccountSaleTest, FailedCommitsKeepOrDiscardAsEverySale) {
  saleOf(10.00f);
  account.failure = Status::Rpc(0x6BA, "server unavailable");
  pay(account::kCredit);
  EXPECT_EQ(ui.messages().back().text, "Network error");
  EXPECT_EQ(t->basket.lineCount(), 1);  // kept to be paid again
  EXPECT_EQ(log(), "");
  account.failure = Status::Ok();
  account.answer = 2;
  t->customer = account.customer;  // the next lookup replaces the working copy anyway
  pay(account::kCredit);
  EXPECT_EQ(ui.messages().back().text, "Invalid customer");
  EXPECT_EQ(ui.messages().back().caption, "Server refused update request.");
  EXPECT_EQ(t->basket.lineCount(), 0);
  EXPECT_EQ(t->live.nextTransactionNumber, 1000);
  EXPECT_EQ(log(), "");
}

TEST_F(AccountSaleTest, UnopenableLogAfterACreditSaleStillEndsTheSale) {
  // A directory with the log's name makes opening the log as a file fail.
  std::filesystem::create_directory(folder / "bun4.dat");
  saleOf(10.00f);
  pay(account::kCredit);
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_EQ(ui.messages()[0].text, "Data file: bun4.dat, not present.");
  EXPECT_EQ(ui.messages()[0].caption, "Fatal error");
  // The server has already accepted the sale when the log fails, so the till has to empty the
  // basket; a kept one could be charged to the customer twice.
  EXPECT_EQ(account.sent.size(), 1u);
  EXPECT_EQ(t->basket.lineCount(), 0);
  EXPECT_TRUE(view.lines.empty());
  EXPECT_EQ(t->live.nextTransactionNumber, 1001);
  // Nothing left to pay a second time.
  PayOnAccount(*payments, window, prompts);
  EXPECT_EQ(ui.messages().back().text, "Please select items");
  EXPECT_EQ(account.sent.size(), 1u);
}

}  // namespace
}  // namespace orvo::test
