// QtPrinters against a private CUPS scheduler: printers by name and the default printer
// take documents as PDF, raw jobs arrive byte for byte.
#include "platform/print/qt/qt_printers.h"

#include <gtest/gtest.h>

#include "platform/gdi/canvas.h"
#include "private_cupsd.h"
#include "qt_app.h"

namespace orvo {
namespace {

const auto* const kApp = ::testing::AddGlobalTestEnvironment(new QtAppEnvironment);

class QtPrintersTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    cupsd_ = new PrivateCupsd;
    why_ = cupsd_->start({"Receipts", "Kitchen"});
  }
  static void TearDownTestSuite() {
    delete cupsd_;
    cupsd_ = nullptr;
  }
  void SetUp() override {
    if (!why_.empty()) GTEST_SKIP() << "no private CUPS scheduler: " << why_;
  }
  static void PrintHello(PrinterContext& c) {
    ASSERT_TRUE(c.startDocument("Orvo"));
    ASSERT_TRUE(c.startPage());
    Canvas& canvas = c.canvas();
    EXPECT_GT(canvas.deviceCaps(DeviceCap::kHorzRes), 0);
    EXPECT_GT(canvas.deviceCaps(DeviceCap::kLogPixelsY), 0);
    canvas.textOut(100, 100, "Hello receipt");
    EXPECT_TRUE(c.endPage());
    EXPECT_TRUE(c.endDocument());
    EXPECT_TRUE(c.release());
  }
  static PrivateCupsd* cupsd_;
  static std::string why_;
  QtPrinters printers_;
};
PrivateCupsd* QtPrintersTest::cupsd_ = nullptr;
std::string QtPrintersTest::why_;

TEST_F(QtPrintersTest, NamedPrinterReceivesAPdf) {
  auto c = printers_.open("Kitchen");
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->copies(), 1);
  PrintHello(*c);
  auto jobs = cupsd_->jobs("Kitchen", 1);
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].substr(0, 5), "%PDF-");
}

TEST_F(QtPrintersTest, SilentDialogGivesTheDefaultPrinter) {
  auto c = printers_.printDialog(PrintDialogMode::kSilent);
  ASSERT_NE(c, nullptr);
  PrintHello(*c);
  auto jobs = cupsd_->jobs("Receipts", 1);
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].substr(0, 5), "%PDF-");
}

TEST_F(QtPrintersTest, UnknownPrinterAndRawJobs) {
  EXPECT_EQ(printers_.open("Nowhere"), nullptr);
  EXPECT_EQ(printers_.open(""), nullptr);
  const Bytes pulse{27, 112, 0, 50, 250};
  ASSERT_TRUE(printers_.rawJob("Receipts", "Orvo", pulse).ok());
  auto jobs = cupsd_->jobs("Receipts", 1);
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(Bytes(jobs[0].begin(), jobs[0].end()), pulse);
  auto list = printers_.enumerate();
  ASSERT_TRUE(list.ok());
  EXPECT_EQ(list->size(), 2u);
}

}  // namespace
}  // namespace orvo
