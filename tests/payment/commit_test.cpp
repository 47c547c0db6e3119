// Finish sale and commit: the stamp, the server's answers, the counters, the Sale entry and
// what follows a sale.
#include "doubles/long_names_dates.h"
#include "payment/finish_sale.h"
#include "payment/payment_templates.h"
#include "payment_fixture.h"
#include "printing/document_kinds.h"

namespace orvo::test {
namespace {

// Follows a sale through FinishSale and CommitSale: the basket is stamped and sent, and the
// server's answer decides what happens to it. An accepted sale is answered with its number plus
// 21; the till then counts the payments, writes the log, prints what is asked for and empties the
// basket. A refusal discards the sale with a message, while a lost connection keeps it for another
// try. Most tests call FinishSale directly, without a payment dialog, and set the paid amounts by
// hand where they matter.
class CommitTest : public PaymentTest {
 protected:
  // Two lines totalling 3.35, the figure that the log, counter and summary checks below rely on.
  void twoLines() {
    addLine(101, "Apple", 1.10f);
    addLine(202, "Bread", 2.25f);
  }
};

TEST_F(CommitTest, StampsTheSaleBeforeSending) {
  twoLines();
  FinishSale(*payments, "Cash");
  ASSERT_EQ(server.sent.size(), 1u);
  const TransactionRecord& s = lastSent();
  EXPECT_EQ(+s.number, 1000);
  EXPECT_EQ(+s.clerk, 3);
  EXPECT_EQ(ReadText(s.time), "14:05");
  EXPECT_EQ(ReadText(s.date), "Fri 18 Dec 26");
  EXPECT_EQ(ReadText(s.paymentType), "Cash");
  EXPECT_EQ(ReadText(s.computerName), "TILL7");
  EXPECT_EQ(+s.count, 2);
  // The wait notice came up once and is closed again by the time the sale has finished.
  EXPECT_EQ(ui.pleaseWaitCount(), 1);
  EXPECT_FALSE(ui.pleaseWaitOpen());
}

// When the formatter cannot supply the short form, the date is put together from plain numbers
// without leading zeros. The time keeps its zeros: 9 and 7 give "09:07".
TEST_F(CommitTest, DateFallsBackWithoutTheLocalePicture) {
  EXPECT_EQ(SaleDateText(LocalTime{2026, 3, 5, 9, 7}, LongNamesDateFormatter{}),
            "D: 5 M: 3 Y:2026");
  EXPECT_EQ(SaleDateText(LocalTime{2026, 12, 18, 9, 7}, dates), "Fri 18 Dec 26");
  EXPECT_EQ(SaleTimeText(LocalTime{2026, 12, 18, 9, 7}), "09:07");
}

TEST_F(CommitTest, AcceptedUnderTheServersNumberAndTheNextOneFollowsIt) {
  twoLines();
  // No cash box ran here, so the paid amount is filled in by hand; the cash counter is fed from
  // this field and not from the total.
  t->basket.paidCash = t->basket.grandTotal;
  server.answer = 1021;
  FinishSale(*payments, "Cash");
  EXPECT_EQ(t->live.nextTransactionNumber, 1001);
  EXPECT_EQ(t->basket.lineCount(), 0);
  EXPECT_EQ(+t->basket.number, 0);
  EXPECT_TRUE(view.lines.empty());
  EXPECT_TRUE(ui.messages().empty());
  EXPECT_EQ(log(),
            "\r\n14:05 18/12/2026  Transaction 1000"
            "\r\n101  Apple"
            "\r\n202  Bread"
            "\r\nTotal: 3.35\r\n"
            "Clerk: 3, Alice   Items: 2\r\n"
            "Payment type: Cash\r\n");
  EXPECT_NEAR(t->counters[TillCounters::kCashSales], 3.35, 1e-6);

  // The server may hand out any number: the next sale follows it, not the old count.
  twoLines();
  // The till sends 1001, but the answer 5042 means the sale was stored as 5021, so the next number
  // is 5022.
  server.answer = 5021 + 21;
  FinishSale(*payments, "Cash");
  EXPECT_EQ(+lastSent().number, 1001);
  EXPECT_EQ(t->live.nextTransactionNumber, 5022);
}

// Answers without a text of their own, here 19, 0 and -7, fall back to "Invalid number". Whatever
// the text, the basket and the list are emptied.
TEST_F(CommitTest, RefusalsDiscardTheSaleWithTheirTexts) {
  struct Case {
    std::int32_t r;
    const char* text;
  } cases[] = {
      {5, "Inventory item out of stock"},
      {1, "Invalid number"},
      {19, "Invalid number"},
      {2, "Invalid customer"},
      {3, "Inventory file error"},
      {4, "Inventory item file error"},
      {6, "File log trail error 1"},
      {7, "File log trail error 2"},
      {8, "File log trail error 3"},
      {12, "File log trail error 4"},
      {0, "Invalid number"},
      {-7, "Invalid number"},
  };
  for (const Case& c : cases) {
    twoLines();
    t->basket.paidCash = t->basket.grandTotal;
    server.answer = c.r;
    FinishSale(*payments, "Cash");
    ASSERT_FALSE(ui.messages().empty());
    EXPECT_EQ(ui.messages().back().text, c.text) << c.r;
    EXPECT_EQ(ui.messages().back().caption, "Server refused update request.");
    EXPECT_EQ(ui.messages().back().owner, Owner::kMainWindow);
    EXPECT_EQ(t->basket.lineCount(), 0);
    EXPECT_TRUE(view.lines.empty());
  }
  // None of the refused sales used a number, reached a counter or left a log entry.
  EXPECT_EQ(t->live.nextTransactionNumber, 1000);
  EXPECT_EQ(t->counters[TillCounters::kCashSales], 0);
  EXPECT_EQ(log(), "");
}

TEST_F(CommitTest, NetworkFailureKeepsTheBasketForAnotherTry) {
  twoLines();
  PayCash(*payments, window);
  // Set once the box is open, so that the failure strikes the commit itself. The box still closes
  // and its flag is cleared, or the second PayCash would be ignored.
  server.failure = Status::Rpc(0x6BA, "server unavailable");
  cashBox()->press(cashbox::kExact);
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_EQ(ui.messages()[0].text, "Network error");
  EXPECT_EQ(ui.messages()[0].caption, "Problem");
  EXPECT_EQ(t->basket.lineCount(), 2);
  EXPECT_EQ(view.lines.size(), 2u);
  EXPECT_EQ(t->paymentDialogFlag, 0);
  EXPECT_EQ(t->live.nextTransactionNumber, 1000);
  EXPECT_EQ(t->counters[TillCounters::kCashSales], 0);

  server.failure = Status::Ok();
  PayCash(*payments, window);
  cashBox()->type(cashbox::kTendered, "500");
  cashBox()->press(1);
  ASSERT_EQ(server.sent.size(), 2u);
  // The retry goes out under the same number, which lets the server recognise a sale it had
  // already stored before its reply was lost.
  EXPECT_EQ(+lastSent().number, 1000);
  EXPECT_EQ(t->basket.lineCount(), 0);
  EXPECT_EQ(t->live.nextTransactionNumber, 1001);
  // Counted once for the two attempts: 3.35, not 6.70.
  EXPECT_NEAR(t->counters[TillCounters::kCashSales], 3.35, 1e-6);
}

// The counters add to what they hold, so cash goes from 100 to 101. Other payments have no counter
// of their own here and join EFT: 1.25 + 0.60 = 1.85.
TEST_F(CommitTest, CountersTakeEachPaymentAmount) {
  twoLines();
  t->basket.paidCash = 1.0f;
  t->basket.paidCheque = 0.5f;
  t->basket.paidEft = 1.25f;
  t->basket.paidOther = 0.6f;
  t->counters[TillCounters::kCashSales] = 100;
  FinishSale(*payments, "Split");
  EXPECT_NEAR(t->counters[TillCounters::kCashSales], 101.0, 1e-6);
  EXPECT_NEAR(t->counters[TillCounters::kChequeSales], 0.5, 1e-6);
  EXPECT_NEAR(t->counters[TillCounters::kEftSales], 1.85, 1e-6);
}

// The customer line stands between the heading and the items, and appears only when the basket has
// a customer number.
TEST_F(CommitTest, SaleWithACustomerIsLoggedWithItsCustomerLine) {
  addLine(101, "Apple", 1.10f);
  t->basket.customerNumber = 42;
  WriteText(t->basket.customerName, "SMITH JOHN");
  FinishSale(*payments, "Cash");
  EXPECT_EQ(log(),
            "\r\n14:05 18/12/2026  Transaction 1000"
            "\r\nCustomer 42 SMITH JOHN"
            "\r\n101  Apple"
            "\r\nTotal: 1.10\r\n"
            "Clerk: 3, Alice   Items: 1\r\n"
            "Payment type: Cash\r\n");
}

TEST_F(CommitTest, SaleOnAccountLeavesTheLogToTheAccount) {
  addLine(101, "Apple", 1.10f);
  t->basket.customerNumber = 42;
  // The second argument marks a sale on account and holds back the log entry, which the account
  // sale writes itself. The return value is the server's raw answer, still with the 21 added.
  EXPECT_EQ(CommitSale(*sale, true), 1021);
  EXPECT_EQ(log(), "");
}

TEST_F(CommitTest, UnwritableLogStillCommits) {
  // A directory of that name cannot be opened as the log. By then the server has the sale, so the
  // till reports the problem and still moves on to number 1001.
  std::filesystem::create_directory(folder / "bun4.dat");
  addLine(101, "Apple", 1.10f);
  FinishSale(*payments, "Cash");
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_EQ(ui.messages()[0].text, "Data file: bun4.dat, not present.");
  EXPECT_EQ(t->live.nextTransactionNumber, 1001);
  EXPECT_EQ(t->basket.lineCount(), 0);
}

TEST_F(CommitTest, EmptyBasketSendsNothing) {
  // 0 also stands among the refusals, but here it comes back without a request or a message.
  EXPECT_EQ(CommitSale(*sale), 0);
  EXPECT_TRUE(server.sent.empty());
  EXPECT_TRUE(ui.messages().empty());
}

TEST_F(CommitTest, NoSummaryAndNoAutomaticDocumentPrintsNothing) {
  t->live.setOption(kOptSkipSummary, 1);
  t->live.setOptionLong(kOptAutoReceipt, 0);
  twoLines();
  FinishSale(*payments, "Cash");
  EXPECT_TRUE(printers.documents.empty());
  EXPECT_TRUE(ui.dialogs().empty());
  EXPECT_EQ(t->basket.lineCount(), 0);
}

TEST_F(CommitTest, AutomaticDocumentWithoutSummaryAndTheKitchenCopy) {
  t->live.setOption(kOptSkipSummary, 1);
  t->live.setOptionLong(kOptAutoReceipt, 1);
  t->live.setOptionLong(kOptTwoCopies, 1);
  t->live.setOptionLong(kOptKitchenCopy, 1);
  twoLines();
  FinishSale(*payments, "Cash");
  // Two receipts in one job, then the kitchen copy.
  ASSERT_EQ(printers.documents.size(), 3u);
  EXPECT_NE(printers.documents[0].pages.at(0).findText("Receipt: 1000"), nullptr);
  EXPECT_TRUE(ui.dialogs().empty());
}

TEST_F(CommitTest, CancelledAutomaticDocumentSkipsTheKitchenCopy) {
  t->live.setOption(kOptSkipSummary, 1);
  t->live.setOptionLong(kOptAutoReceipt, 1);
  t->live.setOptionLong(kOptKitchenCopy, 1);
  t->live.setOption(kOptShowPrintDialog, 1);
  // The scripted answer cancels the print dialog. The kitchen copy comes after the receipt and is
  // dropped with it, so nothing at all is printed.
  printers.dialogAnswers.push_back({true});
  twoLines();
  FinishSale(*payments, "Cash");
  EXPECT_TRUE(printers.documents.empty());
}

TEST_F(CommitTest, SummaryDialogShowsTheAmountsAndPrintsOnRequest) {
  t->live.setOption(kOptSkipSummary, 0);
  ui.setMainWindowRect({0, 0, 1024, 712});
  twoLines();
  PayCash(*payments, window);
  // Registered before the note button is pressed, because the summary opens and closes inside that
  // press. Its change is 5.00 - 3.35 = 1.65.
  ui.onModal("Tenbox", [&](ScriptedDialog& d) {
    EXPECT_EQ(d.title(), "Transaction committed, summary");
    EXPECT_EQ(d.text(tenbox::kTotalDue), "3.35");
    EXPECT_EQ(d.text(tenbox::kTendered), "5.00");
    EXPECT_EQ(d.text(tenbox::kChange), "1.65");
    EXPECT_EQ(d.y(), 712 - 10 - d.height());
    EXPECT_TRUE(printers.documents.empty());
    d.press(tenbox::kStandardReceipt);
    // Each print button returns the focus to the same field, and the dialog stays open for more
    // documents until it is closed.
    EXPECT_EQ(d.focused(), tenbox::kTendered);
    d.press(tenbox::kCustomReceipt);
    d.press(1);
  });
  cashBox()->press(cashbox::kNote5);
  ASSERT_EQ(printers.documents.size(), 2u);
  EXPECT_EQ(t->basket.lineCount(), 0);
  EXPECT_TRUE(TenboxTemplate(true).controls.at(5).style & kStyleLargeFont);
}

TEST_F(CommitTest, SummaryDialogPrintsTheAutomaticDocumentAsItOpens) {
  t->live.setOption(kOptSkipSummary, 0);
  t->live.setOptionLong(kOptAutoReceipt, 4);
  t->live.setOptionLong(kOptTwoCopies, 1);
  twoLines();
  std::size_t printedOnOpening = 0;
  ui.onModal("Tenbox", [&](ScriptedDialog& d) {
    // Counted inside the handler, since a total taken after FinishSale could not tell printing on
    // opening from printing on closing.
    printedOnOpening = printers.documents.size();
    d.escape();
  });
  FinishSale(*payments, "Cash");
  EXPECT_EQ(printedOnOpening, 2u);  // the custom receipt twice
}

TEST_F(CommitTest, SummaryDialogInvoiceButtonsPrintTheCommittedSale) {
  t->live.setOption(kOptSkipSummary, 0);
  twoLines();
  ui.onModal("Tenbox", [&](ScriptedDialog& d) {
    for (int button :
         {tenbox::kInvoice1, tenbox::kInvoice2, tenbox::kCustomInvoice, tenbox::kDeliveryNote}) {
      d.press(button);
      EXPECT_EQ(d.focused(), tenbox::kTendered);
    }
    d.press(1);
  });
  FinishSale(*payments, "Cash");
  ASSERT_EQ(printers.documents.size(), 4u);
  // In the order of the buttons pressed above, so mark k belongs to document k.
  const char* const marks[] = {"Invoice Number: 1000", "Order No: 1000", "INVOICE",
                               "Transaction reference: 1000"};
  for (int k = 0; k < 4; ++k) {
    ASSERT_EQ(printers.documents[k].pages.size(), 1u);
    EXPECT_NE(printers.documents[k].pages[0].findText(marks[k]), nullptr) << marks[k];
    // The custom invoice's rows are all 0 here: title only.
    EXPECT_EQ(printers.documents[k].pages[0].findText("Bread") != nullptr, k != 2);
  }
  EXPECT_EQ(t->basket.lineCount(), 0);  // emptied only after the documents
}

TEST_F(CommitTest, AutomaticInvoiceAfterASaleWithoutSummary) {
  t->live.setOption(kOptSkipSummary, 1);
  // Setting 2 prints the first invoice form and 3 the custom invoice; the tests above use 1 for
  // the receipt and 4 for the custom receipt.
  for (int setting : {2, 3}) {
    t->live.setOptionLong(kOptAutoReceipt, setting);
    twoLines();
    FinishSale(*payments, "Cash");
  }
  ASSERT_EQ(printers.documents.size(), 2u);
  EXPECT_NE(printers.documents[0].pages.at(0).findText("Invoice Number: 1000"), nullptr);
  EXPECT_NE(printers.documents[1].pages.at(0).findText("INVOICE"), nullptr);  // custom invoice
  EXPECT_EQ(printers.documents[1].paper, Paper::kA4);
}

}  // namespace
}  // namespace orvo::test

namespace orvo::test {
namespace {

// The next number reaches orvc.cfg at once after an accepted sale, and only then.
TEST_F(CommitTest, TheNextNumberIsKeptInTheConfigurationFile) {
  // Reads the number straight from the file's bytes at the field's offset. A missing file reads as
  // zero bytes, fails the size check and gives -1, as does a file of any other length.
  auto kept = [this]() -> std::int32_t {
    std::ifstream in(folder / "orvc.cfg", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    if (bytes.size() != sizeof(ParametersRecord)) return -1;
    std::int32_t n = 0;
    std::memcpy(&n, bytes.data() + offsetof(ParametersRecord, nextTransactionNumber), 4);
    return n;
  };
  t->dataOpened = true;  // as after a start
  t->stored.nextTransactionNumber = 1000;
  twoLines();
  server.failure = Status::Rpc(0x6BE, "call failed");
  FinishSale(*payments, "Cash");
  EXPECT_EQ(kept(), -1);  // nothing answered, nothing written

  server.failure = Status::Ok();
  server.answer = 1421;  // stored as 1400
  // No new lines are added, because the failed attempt above kept the basket; this pays the same
  // sale.
  FinishSale(*payments, "Cash");
  EXPECT_EQ(t->live.nextTransactionNumber, 1401);
  // The number is held twice, in the live settings and in the stored record, and both have to move
  // along with the file.
  EXPECT_EQ(+t->stored.nextTransactionNumber, 1401);
  EXPECT_EQ(kept(), 1401);

  twoLines();
  server.answer = 5;  // refused: the number stays
  FinishSale(*payments, "Cash");
  EXPECT_EQ(kept(), 1401);
  // The network error and the refusal; the accepted sale between them showed nothing.
  ASSERT_EQ(ui.messages().size(), 2u);

  // A file that cannot be written: the sale stands, the problem is shown.
  std::filesystem::remove(folder / "orvc.cfg");
  // A directory in place of the file makes the write fail. Answer 1422 stands for sale 1401, so
  // the till still goes on to 1402 in memory.
  std::filesystem::create_directory(folder / "orvc.cfg");
  twoLines();
  server.answer = 1422;
  FinishSale(*payments, "Cash");
  EXPECT_EQ(t->basket.lineCount(), 0);
  EXPECT_EQ(t->live.nextTransactionNumber, 1402);
  EXPECT_EQ(ui.messages().back().text, "orvc.cfg");
  EXPECT_EQ(ui.messages().back().caption, "Problem");
}

}  // namespace
}  // namespace orvo::test
