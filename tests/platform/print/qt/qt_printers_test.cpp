// QtPrinters against a private CUPS scheduler: printers by name and the default printer
// take documents as PDF, raw jobs arrive byte for byte.
#include "platform/print/qt/qt_printers.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/gdi/canvas.h"
#include "private_cupsd.h"
#include "qt_app.h"

namespace orvo {
namespace {

// Prints through QtPrinters and inspects the captured documents. Registering the environment in a
// global initialiser makes its SetUp run before any test, so the scheduler and QApplication are
// there when the first printer is opened. GoogleTest owns the environment and deletes it. Each
// printing test wraps its work in nextJob, which picks out the one new document.
const auto* const kApp = ::testing::AddGlobalTestEnvironment(new QtAppEnvironment);

class QtPrintersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!cupsd_.failure().empty())
      GTEST_SKIP() << "no private CUPS scheduler: " << cupsd_.failure();
  }
  // The job that `queue` receives next.
  std::string nextJob(const std::string& queue, const std::function<void()>& print) {
    const std::size_t before = cupsd_.jobs(queue, 0, std::chrono::milliseconds(0)).size();
    print();
    auto jobs = cupsd_.jobs(queue, before + 1);
    // If nothing arrives in time the result is empty, so the caller's comparison fails instead of
    // reading an old job.
    return jobs.size() > before ? jobs.back() : std::string();
  }
  // A failed ASSERT leaves only this helper, not the test that called it.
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
  PrivateCupsd& cupsd_ = PrivateCupsd::Shared();
  QtPrinters printers_;
};

TEST_F(QtPrintersTest, NamedPrinterReceivesAPdf) {
  const std::string job = nextJob("Kitchen", [&] {
    auto c = printers_.open("Kitchen");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->copies(), 1);
    PrintHello(*c);
  });
  EXPECT_EQ(job.substr(0, 5), "%PDF-");
}

TEST_F(QtPrintersTest, SilentDialogGivesTheDefaultPrinter) {
  const std::string job = nextJob("Receipts", [&] {
    // The default is "Receipts", the first queue given to the scheduler, so the job is awaited
    // there.
    auto c = printers_.printDialog(PrintDialogMode::kSilent);
    ASSERT_NE(c, nullptr);
    PrintHello(*c);
  });
  EXPECT_EQ(job.substr(0, 5), "%PDF-");
}

TEST_F(QtPrintersTest, UnknownPrinterAndRawJobs) {
  EXPECT_EQ(printers_.open("Nowhere"), nullptr);
  EXPECT_EQ(printers_.open(""), nullptr);
  const Bytes pulse{27, 112, 0, 50, 250};
  const std::string job =
      nextJob("Receipts", [&] { ASSERT_TRUE(printers_.rawJob("Receipts", "Orvo", pulse).ok()); });
  // Built from the whole string by iterators, because the pulse contains a zero byte that would
  // end a C string.
  EXPECT_EQ(Bytes(job.begin(), job.end()), pulse);
  auto list = printers_.enumerate();
  ASSERT_TRUE(list.ok());
  EXPECT_EQ(list->size(), 2u);
}

}  // namespace
}  // namespace orvo
