// The print job: which printer each document goes to, copies, cancel, release failure, the
// custom-receipt port sequence and the kitchen copy.
#include "printing/print_job.h"

#include "printing/document_kinds.h"
#include "printing_fixture.h"

namespace orvo {
namespace {

// Stands in for the real port sequence and only counts calls, so a test can compare the number of
// sends with the number of copies printed. The Terminal argument is ignored.
class CountingSequence : public ReceiptPortSequence {
 public:
  void sendAfterCustomReceipt(Terminal&) override { ++sent; }
  int sent = 0;
};

class PrintJobTest : public PrintingTest {
 protected:
  // The default printer is deliberately not the one named "Receipts": a document that turns up on
  // "Receipts" got there through the receipt printer choice, and one on "Office" through the
  // dialog or the default. The dialog setting starts at 1, so a test that needs it off must set it
  // to 0 itself.
  PrintJobTest() {
    printers_.install("Receipts");
    printers_.install("Office");
    printers_.defaultPrinter = "Office";
    addLine(101, "Apple", 1.10f);
    p().setOption(kOptShowPrintDialog, 1);
  }
  // Sets both the choice flag and the printer name. The name is not checked against the installed
  // printers, which lets a test choose one that does not exist.
  void chooseReceiptPrinter(const char* name) {
    p().setReceiptPrinterChoice(1);
    WriteText(p().receiptPrinter, ParametersRecord::kPrinterNameSize, name);
  }
};

TEST_F(PrintJobTest, ReceiptGoesToTheChosenPrinterWithoutADialog) {
  chooseReceiptPrinter("Receipts");
  EXPECT_EQ(PrintDocument(*t_, kDocStandardReceipt), PrintOutcome::kPrinted);
  // Comparing the whole list pins the order as well as the calls. No "dialog" entry appears
  // although the setting is 1, so a chosen receipt printer takes precedence over it.
  EXPECT_EQ(printers_.events,
            (std::vector<std::string>{"open Receipts", "start Orvo", "page", "end", "release"}));
  ASSERT_EQ(printers_.documents.size(), 1u);
  EXPECT_EQ(printers_.documents[0].printer, "Receipts");
  EXPECT_EQ(printers_.documents[0].name, "Orvo");
  ASSERT_EQ(printers_.documents[0].pages.size(), 1u);
  EXPECT_NE(printers_.documents[0].pages[0].findText("Receipt: 1234"), nullptr);
}

TEST_F(PrintJobTest, DialogShownOrSilentByDocumentAndSetting) {
  struct Case {
    bool showDialog;  // Parameters 1432
    bool sale;
    const char* expected;
  };
  // With no receipt printer chosen, the dialog is skipped only when the setting is off and the
  // document belongs to a sale. The third case has the setting off too, but still asks because
  // saleDocument is false.
  for (const Case& k :
       {Case{true, true, "dialog"}, Case{false, true, "silent"}, Case{false, false, "dialog"}}) {
    // The recorder keeps events from earlier rounds, so without this events[0] would still be the
    // first case's answer.
    printers_.events.clear();
    p().setOption(kOptShowPrintDialog, k.showDialog ? 1 : 0);
    PrintOptions o;
    o.saleDocument = k.sale;
    EXPECT_EQ(PrintDocument(*t_, kDocStandardReceipt, o), PrintOutcome::kPrinted);
    ASSERT_FALSE(printers_.events.empty());
    EXPECT_EQ(printers_.events[0], k.expected);
  }
  printers_.events.clear();
  p().setOption(kOptShowPrintDialog, 0);
  EXPECT_EQ(PrintRefundReceipt(*t_), PrintOutcome::kPrinted);
  EXPECT_EQ(printers_.events[0], "dialog");  // a refund receipt always asks
}

TEST_F(PrintJobTest, CancelledDialogOrMissingPrinterPrintsNothing) {
  // The answer holds cancelled, printer name and number of copies, in that order.
  printers_.dialogAnswers.push_back({true, "", 1});
  EXPECT_EQ(PrintDocument(*t_, kDocStandardReceipt), PrintOutcome::kNoPrinter);
  // The dialog is not involved here: the chosen name is simply not installed. The job ends without
  // falling back to "Office" and, as other printers exist, without a message.
  chooseReceiptPrinter("Unplugged");
  EXPECT_EQ(PrintDocument(*t_, kDocCustomReceipt), PrintOutcome::kNoPrinter);
  EXPECT_TRUE(printers_.documents.empty());
  // No printer was obtained in either attempt, so there is nothing to release.
  EXPECT_EQ(printers_.released, 0);
  EXPECT_TRUE(ui_.messages().empty());
}

TEST_F(PrintJobTest, AComputerWithoutAnyPrinterSaysSo) {
  printers_.installed.clear();
  printers_.defaultPrinter.clear();
  EXPECT_EQ(PrintDocument(*t_, kDocStandardReceipt), PrintOutcome::kNoPrinter);
  EXPECT_EQ(PrintKitchenCopy(*t_), PrintOutcome::kNoPrinter);
  EXPECT_TRUE(printers_.documents.empty());
  // One message for each of the two attempts, the kitchen copy included.
  ASSERT_EQ(ui_.messages().size(), 2u);
  EXPECT_EQ(ui_.messages()[0].text, "There is no printer on this computer: nothing was printed.");
  EXPECT_EQ(ui_.messages()[0].caption, "Problem");
}

TEST_F(PrintJobTest, OneDocumentPerCopyAndTheSequenceAfterEachCustomReceipt) {
  CountingSequence seq;
  printers_.dialogAnswers.push_back({false, "Office", 3});
  PrintOptions o;
  o.portSequence = &seq;
  EXPECT_EQ(PrintDocument(*t_, kDocCustomReceipt, o), PrintOutcome::kPrinted);
  // Three copies are three separate documents within one job: the sequence goes out three times,
  // yet the printer is released once.
  EXPECT_EQ(printers_.documents.size(), 3u);
  EXPECT_EQ(seq.sent, 3);
  EXPECT_EQ(printers_.released, 1);

  printers_.dialogAnswers.push_back({false, "Office", 2});
  EXPECT_EQ(PrintDocument(*t_, kDocStandardReceipt, o), PrintOutcome::kPrinted);
  // The count runs on from the first job: 3 + 2 = 5. The same options, sequence included, are
  // passed again, so it is the document kind that keeps seq.sent at 3.
  EXPECT_EQ(printers_.documents.size(), 5u);
  EXPECT_EQ(seq.sent, 3);  // only custom receipts send it
}

TEST_F(PrintJobTest, AutomaticDocumentTwiceInOneJob) {
  CountingSequence seq;
  chooseReceiptPrinter("Receipts");
  p().setOptionLong(kOptAutoReceipt, 4);
  p().setOptionLong(kOptTwoCopies, 2);
  EXPECT_EQ(PrintAutomaticDocument(*t_, &seq), PrintOutcome::kPrinted);
  // Both copies share one opened printer; opening it again for the second copy would make this 2.
  EXPECT_EQ(printers_.opened, 1);
  EXPECT_EQ(printers_.documents.size(), 2u);
  EXPECT_EQ(seq.sent, 2);

  p().setOptionLong(kOptAutoReceipt, 0);
  EXPECT_EQ(PrintAutomaticDocument(*t_, &seq), PrintOutcome::kNothing);
  p().setOptionLong(kOptAutoReceipt, 5);  // no such document
  EXPECT_EQ(PrintAutomaticDocument(*t_, &seq), PrintOutcome::kNothing);
  EXPECT_EQ(printers_.documents.size(), 2u);
}

TEST_F(PrintJobTest, InvoicesGoThroughThePrintDialogOnA4) {
  chooseReceiptPrinter("Receipts");  // receipts only
  p().setOptionLong(kOptAutoReceipt, 2);
  p().setOptionLong(kOptTwoCopies, 2);
  printers_.events.clear();
  EXPECT_EQ(PrintAutomaticDocument(*t_), PrintOutcome::kPrinted);
  // The operator is asked once for both copies, and the printer is released only after the second
  // document has ended.
  EXPECT_EQ(printers_.events, (std::vector<std::string>{"dialog", "start Orvo", "page", "end",
                                                        "start Orvo", "page", "end", "release"}));
  ASSERT_EQ(printers_.documents.size(), 2u);
  EXPECT_EQ(printers_.documents[0].printer, "Office");
  EXPECT_EQ(printers_.documents[0].paper, Paper::kA4);
  EXPECT_NE(printers_.documents[0].pages[0].findText("INVOICE"), nullptr);

  for (int kind : {kDocInvoice2, kDocCustomInvoice, kDocDeliveryNote}) {
    printers_.events.clear();
    EXPECT_EQ(PrintSaleDocument(*t_, kind, nullptr), PrintOutcome::kPrinted) << kind;
    EXPECT_EQ(printers_.events.front(), "dialog");
    EXPECT_EQ(printers_.documents.back().paper, Paper::kA4);
  }
  EXPECT_NE(printers_.documents.back().pages[0].findText("Delivery Note"), nullptr);
  // Printed straight after A4 documents to show that the paper follows the document kind and is
  // not carried over from the previous job.
  PrintSaleDocument(*t_, kDocStandardReceipt, nullptr);
  EXPECT_EQ(printers_.documents.back().paper, Paper::kPrinterDefault);
}

TEST_F(PrintJobTest, LongInvoiceIsOneDocumentOfSeveralPages) {
  // The fixture has already added one line, so these 119 bring the sale to 120.
  for (int i = 1; i < 120; ++i) addLine(1000 + i, "Tinned tomatoes 400g", 0.65f);
  printers_.dialogAnswers.push_back({false, "Office", 2});
  printers_.events.clear();
  EXPECT_EQ(PrintSaleDocument(*t_, kDocInvoice1, nullptr), PrintOutcome::kPrinted);
  ASSERT_EQ(printers_.documents.size(), 2u);  // one per copy
  // The page count is taken from the first copy instead of being fixed, so a small layout change
  // does not break the test as long as more than two pages remain.
  const std::size_t pages = printers_.documents[0].pages.size();
  EXPECT_GT(pages, 2u);
  EXPECT_EQ(printers_.documents[1].pages.size(), pages);
  std::vector<std::string> one{"start Orvo"};
  for (std::size_t k = 0; k < pages; ++k) one.push_back("page");
  one.push_back("end");
  std::vector<std::string> expected{"dialog"};
  // With 3 pages, for example, each copy gives start, 3 pages and end, so the full list is 1 + 2 *
  // 5 + 1 = 12 events.
  for (int copy = 0; copy < 2; ++copy) expected.insert(expected.end(), one.begin(), one.end());
  expected.push_back("release");
  EXPECT_EQ(printers_.events, expected);
  // The barcode and totals are on the last page only.
  EXPECT_EQ(printers_.documents[0].pages[0].findText("LINE COST") != nullptr, true);
  EXPECT_EQ(printers_.documents[0].pages[0].findText("Received"), nullptr);
  EXPECT_NE(printers_.documents[0].pages[pages - 1].findText("Received"), nullptr);
}

TEST_F(PrintJobTest, ReleaseFailureIsReported) {
  printers_.releaseFails = true;
  // The pages are already out when the release fails, so the outcome stays kPrinted and the
  // message is the only sign of trouble.
  EXPECT_EQ(PrintDocument(*t_, kDocStandardReceipt), PrintOutcome::kPrinted);
  ASSERT_EQ(ui_.messages().size(), 1u);
  EXPECT_EQ(ui_.messages()[0].text, "Unable to release printer");
  EXPECT_EQ(ui_.messages()[0].caption, "Problem");
}

TEST_F(PrintJobTest, RefusedDocumentDrawsNothing) {
  printers_.startDocumentFails = true;
  // The outcome is kPrinted even though the printer refused to start the document, so it does not
  // prove that a page came out. The printer was obtained, and so must still be released.
  EXPECT_EQ(PrintDocument(*t_, kDocStandardReceipt), PrintOutcome::kPrinted);
  EXPECT_TRUE(printers_.documents.empty());
  EXPECT_EQ(printers_.released, 1);
}

TEST_F(PrintJobTest, KitchenCopyGoesToTheDefaultPrinterSilently) {
  chooseReceiptPrinter("Receipts");
  EXPECT_EQ(PrintKitchenCopy(*t_), PrintOutcome::kPrinted);
  EXPECT_EQ(printers_.events.front(), "silent");
  ASSERT_EQ(printers_.documents.size(), 1u);
  EXPECT_EQ(printers_.documents[0].printer, "Office");
  EXPECT_NE(printers_.documents[0].pages[0].findText("Receipt: 1234"), nullptr);

  // "Receipts" and "Office" are still installed and "Receipts" is still chosen, but the kitchen
  // copy uses neither as a fallback.
  printers_.defaultPrinter.clear();
  EXPECT_EQ(PrintKitchenCopy(*t_), PrintOutcome::kNoPrinter);
  EXPECT_EQ(printers_.documents.size(), 1u);
}

TEST_F(PrintJobTest, TotalsPagesAlwaysShowTheDialog) {
  // These two settings together would keep a sale receipt away from the dialog; neither has that
  // effect on a totals page.
  p().setOption(kOptShowPrintDialog, 0);
  chooseReceiptPrinter("Receipts");
  int painted = 0;
  EXPECT_EQ(PrintWithDialog(*t_, [&](Canvas&) { ++painted; }), PrintOutcome::kPrinted);
  EXPECT_EQ(printers_.shownDialogs, 1);
  EXPECT_EQ(painted, 1);
}

}  // namespace
}  // namespace orvo
