// A Terminal with scripted dialogs, a fixed clock, recording printers and a temporary
// working folder, and helpers that ring up a sale and draw a receipt on a receipt-printer page.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include "doubles/fixed_clock.h"
#include "doubles/recording_canvas.h"
#include "doubles/recording_printers.h"
#include "doubles/scripted_ui.h"
#include "doubles/test_services.h"
#include "platform/system/clock.h"
#include "platform/system/date_format.h"
#include "printing/receipt_inputs.h"
#include "printing/till_receipt.h"
#include "serverlink/record_text.h"
#include "serverlink/terminal.h"

namespace orvo {

// An 80 mm receipt printer: 576 dots across at 203 dpi, a 24-dot font with 3 dots leading.
inline void ReceiptPage(RecordingCanvas& c) {
  c.setDeviceCap(DeviceCap::kHorzRes, 576);
  c.setDeviceCap(DeviceCap::kVertRes, 2400);
  c.setDeviceCap(DeviceCap::kLogPixelsX, 203);
  c.setDeviceCap(DeviceCap::kLogPixelsY, 203);
  c.setDeviceCap(DeviceCap::kPhysicalOffsetX, 8);
  c.setDeviceCap(DeviceCap::kPhysicalOffsetY, 4);
  c.setDeviceCap(DeviceCap::kPhysicalWidth, 592);
  c.setDeviceCap(DeviceCap::kPhysicalHeight, 2408);
  c.setDeviceCap(DeviceCap::kHorzSize, 72);
  c.setDeviceCap(DeviceCap::kVertSize, 300);
  c.setDefaultCellHeight(24);
}
inline constexpr int kL = 27;   // 24 + 24 / 8
inline constexpr int kC = 288;  // 576 / 2
inline constexpr int kX0 = 8;

class PrintingTest : public ::testing::Test {
 protected:
  PrintingTest() : ui_([](const std::string& f) { ADD_FAILURE() << f; }) {
    // Parameterised tests are named "Name/0": one folder, not a folder inside another that
    // would be left behind.
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(name.begin(), name.end(), '/', '_');
    folder_ = std::filesystem::temp_directory_path() /
              ("orvo-printing-" + std::to_string(::getpid()) + "-" + name);
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    sys_.ui = &ui_;
    sys_.clock = &clock_;
    sys_.dates = &dates_;
    sys_.printers = &printers_;
    sys_.folder = folder_;
    t_ = std::make_unique<Terminal>(sys_);
    printers_.preparePage = ReceiptPage;
    ParametersRecord& p = t_->live;
    WriteText(p.headingLines[0], "CORNER STORES");
    WriteText(p.headingLines[1], "12 High Street");
    WriteText(p.headingLines[2], "Riverton");
    WriteText(p.headingLines[3], "Line four");
    WriteText(p.headingLines[5], "VAT 123 456");
    WriteText(p.currencySymbol, "$");
    WriteText(p.moreCategoryCodes + ParametersRecord::kTax1NameAt, ParametersRecord::kTax1NameSize,
              "TAX 1");
    WriteText(p.moreCategoryCodes + ParametersRecord::kTax2NameAt, ParametersRecord::kTax2NameSize,
              "TAX 2");
    p.setOption(kOptTax1Rate, 1750);
    p.operatorNumber = 3;
    WriteText(p.operatorNames[2], "Jo");
    WriteText(p.footer, "Always happy to help!");
    TransactionRecord& s = t_->basket;
    s.number = 1234;
    WriteText(s.paymentType, "Cash");
  }
  ~PrintingTest() override {
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }

  // Appends a sale line and adds it to the totals (tax 1 on the taxable amount).
  void addLine(std::int64_t item, const char* description, float price, float tax = 0) {
    TransactionRecord& s = t_->basket;
    const int i = s.lineCount();
    s.itemNumbers[i] = item;
    WriteText(s.descriptions[i], description);
    if (tax == 0) {
      s.nonTaxable[i] = price;
      s.totalNonTaxable = s.totalNonTaxable + price;
    } else {
      s.taxable[i] = price;
      s.tax1[i] = tax;
      s.totalTaxable = s.totalTaxable + price;
      s.totalTax1 = s.totalTax1 + tax;
    }
    s.lineTotal[i] = price + tax;
    s.subtotal = s.subtotal + price;
    s.grandTotal = s.grandTotal + price + tax;
    s.setLineCount(i + 1);
  }

  RecordingCanvas draw(int kind) {
    RecordingCanvas c;
    ReceiptPage(c);
    EXPECT_TRUE(DrawReceipt(c, ReceiptInputs::From(*t_), kind));
    return c;
  }

  ParametersRecord& p() { return t_->live; }
  TransactionRecord& sale() { return t_->basket; }

  ScriptedUi ui_;
  FixedClock clock_{LocalTime{2026, 12, 18, 14, 5, 0, 5}};
  EnglishDateFormatter dates_;
  RecordingPrinters printers_;
  TestServices sys_;
  std::filesystem::path folder_;
  std::unique_ptr<Terminal> t_;
};

// The text drawn with its top on `row`, in order.
inline std::vector<const DrawOp*> OnRow(const RecordingCanvas& c, int row) {
  std::vector<const DrawOp*> out;
  for (const DrawOp* o : c.texts())
    if (o->at.y == row * kL) out.push_back(o);
  return out;
}

inline int RowOf(const RecordingCanvas& c, std::string_view text) {
  const DrawOp* o = c.findText(text);
  return o ? o->at.y / kL : -1;
}

}  // namespace orvo
