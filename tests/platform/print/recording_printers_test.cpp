// The recording printer service: dialogs as scripted, documents and raw jobs as recorded.
#include "doubles/recording_printers.h"

#include <gtest/gtest.h>

namespace orvo {
namespace {

// Plays the part of printing code against the fake printer service, then reads back what the
// service noted. Printers have to be installed before open or printDialog can hand out a canvas
// for them. Documents and raw jobs collect in public vectors in the order they were made, and the
// failure flags are set before the canvas they should affect is opened.
TEST(RecordingPrinters, DialogsNamedPrintersAndDocuments) {
  RecordingPrinters p;
  p.install("Receipts");
  p.install("Office");
  p.defaultPrinter = "Office";

  EXPECT_EQ(p.open("Missing"), nullptr);
  auto named = p.open("Receipts");
  ASSERT_NE(named, nullptr);
  EXPECT_EQ(named->copies(), 1);
  ASSERT_TRUE(named->startDocument("Orvo"));
  ASSERT_TRUE(named->startPage());
  named->canvas().textOut(10, 20, "hello");
  EXPECT_TRUE(named->endPage());
  EXPECT_TRUE(named->endDocument());
  EXPECT_TRUE(named->release());

  p.dialogAnswers.push_back({.cancel = true, .printer = "", .copies = 1});
  EXPECT_EQ(p.printDialog(PrintDialogMode::kShown), nullptr);
  // Answers are queued ahead of the dialog that uses them. The silent dialog further down has none
  // queued and falls back to the default printer, "Office".
  p.dialogAnswers.push_back({.cancel = false, .printer = "Receipts", .copies = 3});
  auto chosen = p.printDialog(PrintDialogMode::kShown);
  ASSERT_NE(chosen, nullptr);
  EXPECT_EQ(chosen->copies(), 3);
  auto silent = p.printDialog(PrintDialogMode::kSilent);
  ASSERT_NE(silent, nullptr);
  ASSERT_TRUE(silent->startDocument("Orvo"));
  silent->abortDocument();

  // The cancelled dialog and the chosen canvas, which never starts a document, leave no entry; an
  // aborted document does.
  ASSERT_EQ(p.documents.size(), 2u);
  EXPECT_EQ(p.documents[0].printer, "Receipts");
  ASSERT_EQ(p.documents[0].pages.size(), 1u);
  EXPECT_NE(p.documents[0].pages[0].findText("hello"), nullptr);
  EXPECT_EQ(p.documents[0].pages[0].deviceCaps(DeviceCap::kLogPixelsY), 300);
  EXPECT_EQ(p.documents[1].printer, "Office");
  EXPECT_TRUE(p.documents[1].aborted);
  EXPECT_EQ(p.printedPages().size(), 1u);
  EXPECT_EQ(p.shownDialogs, 2);
  EXPECT_EQ(p.silentDialogs, 1);
}

TEST(RecordingPrinters, RawJobsAndFailures) {
  RecordingPrinters p;
  p.install("Receipts");
  const Bytes pulse{27, 112, 0, 50, 250};
  EXPECT_TRUE(p.rawJob("Receipts", "Orvo", pulse).ok());
  EXPECT_EQ(p.rawJob("Gone", "Orvo", pulse).code(), Status::Code::kNotFound);
  // The job for "Gone" was refused and must leave no record.
  ASSERT_EQ(p.rawJobs.size(), 1u);
  EXPECT_EQ(p.rawJobs[0].bytes, pulse);
  EXPECT_EQ(p.rawJobs[0].document, "Orvo");

  p.enumerationFails = true;
  EXPECT_FALSE(p.enumerate().ok());
  p.releaseFails = true;
  p.startDocumentFails = true;
  // Opening still works with both flags set; the failures show only in the later calls.
  auto c = p.open("Receipts");
  ASSERT_NE(c, nullptr);
  EXPECT_FALSE(c->startDocument("Orvo"));
  EXPECT_FALSE(c->release());
  EXPECT_TRUE(p.documents.empty());
  EXPECT_EQ(p.printDialog(PrintDialogMode::kSilent), nullptr);  // no default printer
}

}  // namespace
}  // namespace orvo
