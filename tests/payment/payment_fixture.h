// A Terminal for the payment tests: scripted dialogs, a fixed clock and date formatter, a
// temporary working folder, recording printers, a recording basket list and a server whose
// answer to operation 9 the test chooses.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "basket/sale.h"
#include "doubles/basket_views.h"
#include "doubles/fake_server.h"
#include "doubles/fixed_clock.h"
#include "doubles/recording_printers.h"
#include "doubles/scripted_ui.h"
#include "doubles/test_services.h"
#include "payment/payment_dialogs.h"
#include "payment/payments.h"
#include "platform/system/clock.h"
#include "platform/system/date_format.h"
#include "serverlink/record_text.h"
#include "serverlink/server_api.h"
#include "serverlink/terminal.h"

namespace orvo::test {

// Answers operation 9 with `answer` (or fails with `failure`) and keeps what it was sent.
class CommitServer : public FakeServer {
 public:
  // Differs from the 1000 the fixture sets as the next number, so a test can tell the server's
  // number from the till's proposal.
  std::int32_t answer = 1021;
  Status failure;
  // Held by pointer, so a reference from lastSent stays good when a later commit makes the vector
  // grow.
  std::vector<std::unique_ptr<TransactionRecord>> sent;

  Status commitSale(const TransactionRecord& rec, std::int32_t& result) override {
    // Recorded before the failure check, so refused attempts count in sent too; on failure result
    // is left untouched.
    sent.push_back(std::make_unique<TransactionRecord>(rec));
    if (!failure.ok()) return failure;
    result = answer;
    return Status::Ok();
  }
};

class PaymentTest : public ::testing::Test {
 protected:
  // A problem reported by the scripted dialogs fails the test but does not stop it.
  PaymentTest() : ui([](const std::string& f) { ADD_FAILURE() << f; }) {
    folder = std::filesystem::temp_directory_path() /
             ("orvo-payment-" + std::to_string(::getpid()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears leftovers of an earlier process that had the same id and test name, so log starts
    // from nothing.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    sys.ui = &ui;
    sys.clock = &clock;
    sys.dates = &dates;
    sys.printers = &printers;
    sys.server = &server;
    sys.folder = folder;
    sys.computerName = "TILL7";
    t = std::make_unique<Terminal>(sys);
    sale = std::make_unique<Sale>(Sale{*t, view, pole});
    payments = std::make_unique<PaymentDialogs>(*sale);
    printers.install("Receipts");
    printers.defaultPrinter = "Receipts";
    ParametersRecord& p = t->live;
    p.nextTransactionNumber = 1000;
    p.operatorNumber = 3;
    // Operator 3's name sits at index 2: operator numbers start at 1, the array at 0.
    WriteText(p.operatorNames[2], "Alice");
    // No summary dialog and no document unless a test asks for them.
    p.setOption(kOptSkipSummary, 1);
    p.setOptionLong(kOptAutoReceipt, 0);
    window.focusEntry = [this] { ++entryFocus; };
  }
  ~PaymentTest() override {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }

  // One non-taxable line priced `price`, totals kept as the basket keeps them.
  void addLine(std::int64_t item, const char* description, float price) {
    TransactionRecord& b = t->basket;
    const int i = b.lineCount();
    b.itemNumbers[i] = item;
    WriteText(b.descriptions[i], description);
    b.nonTaxable[i] = price;
    b.lineTotal[i] = price;
    b.totalNonTaxable = b.totalNonTaxable + price;
    b.subtotal = b.subtotal + price;
    b.grandTotal = b.grandTotal + price;
    b.setLineCount(i + 1);
    view.addLine(description);
  }
  void saleOf(float total) { addLine(7, "Widget", total); }

  // The cash and split boxes are modeless: PayCash or PaySplit returns with its box still open,
  // and the test then types and presses through these pointers. Confirming a split with a cash
  // part opens the cash box next.
  ScriptedDialog* cashBox() { return ui.modeless("CashBox"); }
  ScriptedDialog* splitBox() { return ui.modeless("Split"); }

  std::vector<std::string> texts() const {
    std::vector<std::string> out;
    for (const auto& m : ui.messages()) out.push_back(m.text);
    return out;
  }
  // Read as binary so the log's line endings can be compared exactly; a log not yet written gives
  // an empty string.
  std::string log() const {
    std::ifstream in(folder / "bun4.dat", std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  // Needs at least one commit to have reached the server.
  const TransactionRecord& lastSent() const { return *server.sent.back(); }

  ScriptedUi ui;
  FixedClock clock{LocalTime{2026, 12, 18, 14, 5, 0, 5}};
  EnglishDateFormatter dates;
  RecordingPrinters printers;
  CommitServer server;
  TestServices sys;
  std::filesystem::path folder;
  // Built in the order t, sale, payments, each from the one before. Members are destroyed in
  // reverse, so payments goes first and t outlives both.
  std::unique_ptr<Terminal> t;
  RecordingBasketView view;
  RecordingDisplay pole;
  std::unique_ptr<Sale> sale;
  std::unique_ptr<PaymentDialogs> payments;
  SaleWindow window;
  // Counts the calls to window.focusEntry.
  int entryFocus = 0;
};

}  // namespace orvo::test
