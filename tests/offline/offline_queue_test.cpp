// The offline queue on disk: what a power cut can leave in its folder (a torn last mark, a
// damaged or half-written sale) is read back without losing or reusing anything.
#include "offline/offline_queue.h"

#include <gtest/gtest.h>

#include <fstream>

#include "doubles/temp_folder.h"
#include "platform/base/status.h"

namespace orvo::testing {
namespace {

namespace fs = std::filesystem;

OfflineSale ASale(double total) {
  OfflineSale s;
  s.record.grandTotal = static_cast<float>(total);
  s.soldAt = 1800000000;
  return s;
}

void Append(const fs::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary | std::ios::app) << bytes;
}

// Three sales, the first finished and forwarded, the second refused; then the folder as a
// power cut may leave it, opened again.
TEST(OfflineQueue, WhatAPowerCutLeavesIsReadBackWithoutLossOrReuse) {
  const struct {
    const char* name;
    void (*cut)(const fs::path& folder);
    int sales;       // read back
    int damaged;     // set aside
    int nextNumber;  // the next sale's number
    bool firstForwarded;
  } cases[] = {
      {"as written", [](const fs::path&) {}, 3, 0, 4, true},
      // A mark torn halfway: the marks before it stand, the next mark is written whole.
      {"torn last mark", [](const fs::path& f) { Append(f / "marks", "\x01\x00\x00"); }, 3, 0, 4,
       true},
      // A sale whose file is damaged is set aside and its number is not given again.
      {"damaged sale",
       [](const fs::path& f) {
         std::fstream file(f / "00000003.sale", std::ios::binary | std::ios::in | std::ios::out);
         file.seekp(100);
         file.put('\x7f');
       },
       2, 1, 4, true},
      // Killed before the rename: the half-written sale is no sale, and its number is free.
      {"sale not yet in place",
       [](const fs::path& f) { fs::rename(f / "00000003.sale", f / "00000003.sale.tmp"); }, 2, 0, 3,
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing_support::TempFolder dir;
    const fs::path folder = dir.path() / kOfflineQueueFolder;
    {
      auto q = OfflineQueue::Open(folder);
      ASSERT_TRUE(q.ok()) << q.status().message();
      for (double total : {1.0, 2.0, 3.0}) ASSERT_TRUE((*q)->add(ASale(total)).ok());
      ASSERT_TRUE((*q)->markApplied(1).ok());
      ASSERT_TRUE((*q)->markAnswered(1, OfflineState::kForwarded, 41).ok());
      ASSERT_TRUE((*q)->markAnswered(2, OfflineState::kRefused, 5).ok());
    }
    c.cut(folder);
    auto q = OfflineQueue::Open(folder);
    ASSERT_TRUE(q.ok()) << q.status().message();
    const auto all = (*q)->all();
    ASSERT_EQ(all.size(), static_cast<std::size_t>(c.sales));
    EXPECT_EQ((*q)->damaged().size(), static_cast<std::size_t>(c.damaged));
    EXPECT_TRUE(all[0].applied);
    EXPECT_EQ(all[0].state, OfflineState::kForwarded);
    EXPECT_EQ(all[0].answer, 41);
    EXPECT_EQ(all[1].state, OfflineState::kRefused);
    EXPECT_EQ(all[1].answer, 5);
    const QueueCounts counts = (*q)->counts();
    EXPECT_EQ(counts.waiting, c.sales - 2);
    EXPECT_EQ(counts.refused, 1);

    Result<OfflineSale> next = (*q)->add(ASale(4.0));
    ASSERT_TRUE(next.ok());
    EXPECT_EQ(next->offlineNumber, c.nextNumber);
    ASSERT_TRUE((*q)->markAnswered(next->offlineNumber, OfflineState::kForwarded, 50).ok());
    q->reset();
    auto again = OfflineQueue::Open(folder);
    ASSERT_TRUE(again.ok());
    const std::optional<OfflineSale> last = (*again)->find(c.nextNumber);
    ASSERT_TRUE(last.has_value());
    EXPECT_EQ(last->state, OfflineState::kForwarded);  // the journal went on whole
    EXPECT_EQ(last->answer, 50);
    EXPECT_FLOAT_EQ(last->record.grandTotal, 4.0f);
  }
}

}  // namespace
}  // namespace orvo::testing
