// Queues and raw jobs through a private CUPS scheduler: the bytes arrive as they were sent.
#include "platform/print/qt/cups_queues.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "private_cupsd.h"

namespace orvo {
namespace {

class CupsQueues : public ::testing::Test {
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
  static PrivateCupsd* cupsd_;
  static std::string why_;
};
PrivateCupsd* CupsQueues::cupsd_ = nullptr;
std::string CupsQueues::why_;

TEST_F(CupsQueues, ListsTheQueuesWithDriverAndDevice) {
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
  const Bytes pulse{27, 112, 0, 50, 250, 0, 10, 13, 255};
  ASSERT_TRUE(CupsRawJob("Kitchen", "Orvo", pulse).ok());
  auto jobs = cupsd_->jobs("Kitchen", 1);
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(Bytes(jobs[0].begin(), jobs[0].end()), pulse);
}

TEST_F(CupsQueues, UnknownPrinterIsNotFound) {
  EXPECT_EQ(CupsRawJob("Nowhere", "Orvo", Bytes{1}).code(), Status::Code::kNotFound);
  EXPECT_EQ(CupsRawJob("", "Orvo", Bytes{1}).code(), Status::Code::kNotFound);
}

}  // namespace
}  // namespace orvo
