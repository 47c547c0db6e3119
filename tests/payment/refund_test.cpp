// Refunds: the Refund form, the credit refund's customer, operation 10 and its answers, the
// till counters, the Refund entry and the refund receipt.
#include "payment/refund.h"

#include <map>

#include "account_fixture.h"
#include "payment/account_templates.h"

namespace orvo::test {
namespace {

// Scripts the Refund form for the tests below and keeps what it showed when it opened. The refund
// itself runs through RefundBasket, and the requests that reach the server end are collected in
// account.refunds.
class RefundTest : public AccountTest {
 protected:
  // The Refund form closed with OK after choosing the repayment `form` (0-3), faulty and print.
  void refund(int form, bool faulty = false, bool print = false) {
    // The handler is registered first and runs while RefundBasket has the form open. It records
    // texts, checks and focus before pressing anything, so they show the opening state. If the
    // form does not open, the values from the previous one remain.
    ui.onModal("807", [this, form, faulty, print](ScriptedDialog& d) {
      shown.clear();
      // Relies on the ids of the text fields being consecutive from kTransaction to kTotal.
      for (int id = refundform::kTransaction; id <= refundform::kTotal; ++id)
        shown[id] = d.text(id);
      startChecks = {d.checked(refundform::kBackToStock), d.checked(refundform::kCash),
                     d.checked(refundform::kPrintReceipt)};
      startFocus = d.focused();
      if (faulty) d.press(refundform::kFaulty);
      // The repayment buttons follow one another from kCash, so form 3 presses kCash + 3, the
      // credit one.
      d.press(refundform::kCash + form);
      if (print) d.press(refundform::kPrintReceipt);
      d.press(1);
    });
    RefundBasket(*payments, window, prompts);
  }
  // Needs at least one recorded refund; the tests check that the list is not empty before they
  // rely on it.
  const TransactionRecord& lastRefund() const { return *account.refunds.back(); }

  std::map<int, std::string> shown;
  std::vector<bool> startChecks;
  int startFocus = -1;
};

// Takes the simplest refund through every effect: the record sent, the form, the message, the
// counter, the log and the next number. Amounts travel as positive values, and only the till's
// counter goes down.
TEST_F(RefundTest, CashRefundToStockFillsItsMembersAndLowersTheCashRefunds) {
  saleOf(12.50f);
  refund(0);
  ASSERT_EQ(account.refunds.size(), 1u);
  EXPECT_TRUE(account.sent.empty());  // operation 10, never 9
  const TransactionRecord& s = lastRefund();
  EXPECT_EQ(+s.number, 1000);
  EXPECT_EQ(+s.clerk, 3);
  EXPECT_EQ(ReadText(s.time), "14:05");
  EXPECT_EQ(ReadText(s.date), "Fri 18 Dec 26");
  EXPECT_EQ(ReadText(s.paymentType), "Refund");
  EXPECT_EQ(ReadText(s.computerName), "TILL7");
  EXPECT_EQ(+s.refundForm, 0);
  EXPECT_EQ(+s.refundFaulty, 0);
  EXPECT_EQ(+s.customerNumber, 0);
  EXPECT_FLOAT_EQ(+s.grandTotal, 12.50f);  // not negated
  // The form as it opened.
  EXPECT_EQ(shown[refundform::kTransaction], "1000");
  EXPECT_EQ(shown[refundform::kDate], "Fri 18 Dec 26");
  // The field is the customer's number, a blank and the name; number 0 with no name leaves the
  // trailing blank, as in the log entry below.
  EXPECT_EQ(shown[refundform::kCustomer], "0 ");
  EXPECT_EQ(shown[refundform::kItems], "1");
  EXPECT_EQ(shown[refundform::kNonTaxable], "12.50");
  EXPECT_EQ(shown[refundform::kTotal], "12.50");
  // Back to stock and Cash start checked and printing does not, so a plain OK would already give a
  // cash refund to stock.
  EXPECT_EQ(startChecks, (std::vector<bool>{true, true, false}));
  EXPECT_EQ(startFocus, refundform::kBackToStock);
  // The answer, the counters, the log, the next sale.
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_EQ(ui.messages()[0].text, "1000 committed");
  EXPECT_EQ(ui.messages()[0].caption, "Transaction successful");
  EXPECT_NEAR(t->counters[TillCounters::kCashRefunds], -12.50, 1e-9);
  EXPECT_EQ(log(),
            "\r\n14:05 18/12/2026 Refund: 1000, Total: 12.50\r\n"
            "Clerk: 3, Alice   Items: 1\r\n"
            "Form: Cash\r\nCustomer: 0 \r\n");
  EXPECT_EQ(t->basket.lineCount(), 0);
  EXPECT_TRUE(view.lines.empty());
  EXPECT_EQ(t->live.nextTransactionNumber, 1001);
  EXPECT_TRUE(printers.documents.empty());
}

TEST_F(RefundTest, EachFormItsCounterAndItsLogText) {
  struct Case {
    int form;
    const char* text;
    int counter;  // -1: none
  } cases[] = {
      {1, "Form: CH", TillCounters::kChequeRefunds},
      {2, "Form: EFT", TillCounters::kEftRefunds},
      {3, "Form: Credit", -1},
  };
  // All the forms run in one till, so the counters and the log are cleared on each pass; otherwise
  // an earlier entry could satisfy a later check.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    t->counters = TillCounters{};
    std::filesystem::remove(folder / "bun4.dat");
    saleOf(7.25f);
    // The customer search belongs to the credit form alone, so the card is expected only there.
    if (c.form == 3) expectCard();
    refund(c.form, /*faulty=*/true);
    ASSERT_FALSE(account.refunds.empty());
    EXPECT_EQ(+lastRefund().refundForm, c.form);
    EXPECT_EQ(+lastRefund().refundFaulty, 1);
    // Looks at all ten counters, so that an amount booked to the wrong one is caught too. For
    // credit, -1 matches no index and every counter must stay at zero.
    for (int i = 0; i < 10; ++i)
      EXPECT_NEAR(t->counters[i], i == c.counter ? -7.25 : 0.0, 1e-9) << "counter " << i;
    EXPECT_NE(log().find(std::string(c.text) + "\r\nCustomer: "), std::string::npos) << log();
    EXPECT_EQ(payments->refund.form, c.form);
  }
}

// A credit refund goes to a customer's account, so the customer is confirmed before anything is
// sent and no till counter moves.
TEST_F(RefundTest, CreditRefundConfirmsTheCustomerAndCarriesIt) {
  saleOf(7.25f);
  expectCard();
  refund(3);
  const auto& m = ui.messages();
  ASSERT_GE(m.size(), 1u);
  EXPECT_EQ(m[0].text, "Credit this customer?");
  EXPECT_EQ(m[0].caption, "42 Name: Ann Buyer");
  EXPECT_EQ(m[0].buttons, Buttons::kOkCancel);
  ASSERT_EQ(account.refunds.size(), 1u);
  EXPECT_EQ(+lastRefund().customerNumber, 42);
  EXPECT_EQ(ReadText(lastRefund().customerName), "Ann Buyer");
  EXPECT_NE(log().find("Form: Credit\r\nCustomer: 42 Ann Buyer\r\n"), std::string::npos);
  for (double v : t->counters.value) EXPECT_EQ(v, 0.0);
}

// Four ways to stop early, one after another on the same till. The checks at the end cover them
// all: nothing sent, nothing counted or logged, and the basket still full.
TEST_F(RefundTest, WhatStopsBeforeTheServer) {
  // Empty basket: "No items", no form.
  RefundBasket(*payments, window, prompts);
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_EQ(ui.messages()[0].text, "No items");
  EXPECT_EQ(ui.messages()[0].caption, "Problem");
  EXPECT_TRUE(ui.dialogs().empty());

  saleOf(4.00f);
  // The form cancelled.
  ui.onModal("807", [](ScriptedDialog& d) { d.press(2); });
  RefundBasket(*payments, window, prompts);
  // A credit refund whose search finds nobody.
  typed = "77";
  refund(3);
  // A credit refund whose confirmation is cancelled.
  typed = "42";
  // This time the search succeeds and the cancel comes at the question after it. The basket's
  // customer number must still be 0 then.
  expectCard();
  ui.answer("Credit this customer?", kAnswerCancel);
  refund(3);
  EXPECT_TRUE(account.refunds.empty());
  EXPECT_EQ(t->basket.lineCount(), 1);
  EXPECT_EQ(+t->basket.customerNumber, 0);
  for (double v : t->counters.value) EXPECT_EQ(v, 0.0);
  EXPECT_EQ(log(), "");
}

// With typed empty the search is cancelled, and the customer already held by the till is offered
// for confirmation. The refund then goes ahead with that one.
TEST_F(RefundTest, CancelledSearchConfirmsTheCustomerChosenBefore) {
  t->customer = account.customer;
  WriteText(t->customer.name, "Earlier One");
  typed.reset();
  saleOf(4.00f);
  refund(3);
  ASSERT_FALSE(ui.messages().empty());
  EXPECT_EQ(ui.messages()[0].caption, "42 Name: Earlier One");
  ASSERT_EQ(account.refunds.size(), 1u);
}

// A refusal is an answer from the server, unlike a network error: the basket is emptied, but
// nothing is counted or logged and the transaction number is not used up.
TEST_F(RefundTest, RefusalsEmptyTheBasketWithTheirTexts) {
  struct Case {
    std::int32_t r;
    const char* text;
  } cases[] = {
      {2, "Invalid type"},
      {3, "Invalid customer"},
      {4, "File error"},
      {5, "File log trail error 1"},
      {6, "File log trail error 2"},
      {7, "File log trail error 3"},
      {8, "Invalid item"},
      {9, "File error"},
      {10, "Invalid customer"},
      {12, "File error"},
      {1, "Invalid number"},
      {11, "Invalid number"},
      {19, "Invalid number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.r);
    // Each refusal empties the basket, so every pass needs a new sale.
    saleOf(3.00f);
    account.refundAnswer = c.r;
    refund(0);
    EXPECT_EQ(ui.messages().back().text, c.text);
    EXPECT_EQ(ui.messages().back().caption, "Server refused update request.");
    EXPECT_EQ(ui.messages().back().owner, Owner::kMainWindow);
    EXPECT_EQ(t->basket.lineCount(), 0);
    EXPECT_TRUE(view.lines.empty());
  }
  for (double v : t->counters.value) EXPECT_EQ(v, 0.0);
  EXPECT_EQ(log(), "");
  EXPECT_EQ(t->live.nextTransactionNumber, 1000);
}

// Without an answer the outcome is unknown, so the basket and its number are kept and the same
// refund can be sent again.
TEST_F(RefundTest, NetworkErrorKeepsTheBasketForAnotherTry) {
  saleOf(3.00f);
  account.refundFailure = Status::Rpc(0x6BA, "server unavailable");
  refund(0);
  EXPECT_EQ(ui.messages().back().text, "Network error");
  EXPECT_EQ(ui.messages().back().caption, "Problem");
  EXPECT_EQ(ui.messages().back().owner, Owner::kNone);
  EXPECT_FALSE(ui.pleaseWaitOpen());
  EXPECT_EQ(t->basket.lineCount(), 1);
  EXPECT_EQ(log(), "");
  account.refundFailure = Status::Ok();
  refund(0);
  // The failed attempt was recorded as well, so the retry is the second entry.
  EXPECT_EQ(account.refunds.size(), 2u);
  EXPECT_EQ(+account.refunds[1]->number, 1000);  // the same number: the server knows a retry
  EXPECT_EQ(t->basket.lineCount(), 0);
}

// A customer already attached to the sale is shown on the form and logged for a cheque refund too,
// without the credit question.
TEST_F(RefundTest, AssociatedCustomerIsLoggedOnANonCreditRefund) {
  saleOf(3.00f);
  t->basket.customerNumber = 42;
  WriteText(t->basket.customerName, "Ann Buyer");
  refund(1);
  EXPECT_EQ(shown[refundform::kCustomer], "42 Ann Buyer");
  EXPECT_NE(log().find("Form: CH\r\nCustomer: 42 Ann Buyer\r\n"), std::string::npos);
}

// A folder with the log's name makes the file impossible to open. The server has already accepted
// the refund by then, so the till must finish it all the same, or it could be paid out twice.
TEST_F(RefundTest, UnopenableLogStillEndsTheRefundAndPrintsItsReceipt) {
  std::filesystem::create_directory(folder / "bun4.dat");
  saleOf(12.50f);
  refund(0, false, /*print=*/true);
  ASSERT_EQ(account.refunds.size(), 1u);
  // The commit writes the entry, so the log's message comes before "committed".
  ASSERT_GE(ui.messages().size(), 2u);
  // The log's message is the last but one, just before the commit message.
  const auto& logMessage = ui.messages()[ui.messages().size() - 2];
  EXPECT_EQ(logMessage.text, "Data file: bun4.dat, not present.");
  EXPECT_EQ(logMessage.caption, "Fatal error");
  EXPECT_EQ(logMessage.owner, Owner::kNone);
  EXPECT_EQ(ui.messages().back().text, "1000 committed");
  EXPECT_NEAR(t->counters[TillCounters::kCashRefunds], -12.50, 1e-9);
  EXPECT_EQ(printers.documents.size(), 1u);
  EXPECT_EQ(t->basket.lineCount(), 0);
  EXPECT_EQ(t->live.nextTransactionNumber, 1001);
  RefundBasket(*payments, window, prompts);  // nothing left to refund again
  EXPECT_EQ(ui.messages().back().text, "No items");
  EXPECT_EQ(account.refunds.size(), 1u);
}

// The receipt is made from the basket, so finding the refund's number and repayment on the page
// shows that printing came before the emptying.
TEST_F(RefundTest, ReceiptPrintsTheRefundBeforeTheBasketIsEmptied) {
  saleOf(12.50f);
  refund(2, false, true);
  ASSERT_EQ(printers.documents.size(), 1u);
  const auto& page = printers.documents[0].pages.at(0);
  EXPECT_NE(page.findText("Refund: 1000"), nullptr);
  EXPECT_NE(page.findText("Repayment: EFT"), nullptr);
  EXPECT_EQ(payments->refund.print, 2);
}

}  // namespace
}  // namespace orvo::test
