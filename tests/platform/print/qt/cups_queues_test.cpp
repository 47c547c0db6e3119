// Queues and raw jobs through a private CUPS scheduler: the bytes arrive as they were sent.
#include "platform/print/qt/cups_queues.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "private_cupsd.h"

namespace orvo {
namespace {

// Lists queues and sends raw jobs through the process-wide private scheduler, then compares what
// its backend captured with what was sent. Each test is skipped, with the reason, when that
// scheduler did not start.
class CupsQueues : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!cupsd_->failure().empty())
      GTEST_SKIP() << "no private CUPS scheduler: " << cupsd_->failure();
  }
  PrivateCupsd* cupsd_ = &PrivateCupsd::Shared();
};

TEST_F(CupsQueues, ListsTheQueuesWithDriverAndDevice) {
  // The qualified name is needed because inside the test body the plain name means the fixture
  // class.
  auto queues = orvo::CupsQueues();
  ASSERT_TRUE(queues.ok()) << queues.status().message();
  ASSERT_EQ(queues->size(), 2u);
  std::vector<std::string> names{(*queues)[0].name, (*queues)[1].name};
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Kitchen", "Receipts"}));
  for (const PrinterInfo& q : *queues) {
    EXPECT_EQ(q.port, "capture:" + cupsd_->folder().string() + "/out/" + q.name);
  }
}

TEST_F(CupsQueues, RawJobArrivesByteForByte) {
  // Includes 0, 10, 13 and 255, bytes that text handling would cut short or change.
  const Bytes pulse{27, 112, 0, 50, 250, 0, 10, 13, 255};
  // The scheduler outlives each test, so jobs already there are counted first and the new one is
  // the last.
  const std::size_t before = cupsd_->jobs("Kitchen", 0, std::chrono::milliseconds(0)).size();
  ASSERT_TRUE(CupsRawJob("Kitchen", "Orvo", pulse).ok());
  auto jobs = cupsd_->jobs("Kitchen", before + 1);
  ASSERT_EQ(jobs.size(), before + 1);
  EXPECT_EQ(Bytes(jobs.back().begin(), jobs.back().end()), pulse);
}

TEST_F(CupsQueues, UnknownPrinterIsNotFound) {
  EXPECT_EQ(CupsRawJob("Nowhere", "Orvo", Bytes{1}).code(), Status::Code::kNotFound);
  EXPECT_EQ(CupsRawJob("", "Orvo", Bytes{1}).code(), Status::Code::kNotFound);
}

}  // namespace
}  // namespace orvo
