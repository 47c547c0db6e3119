// The writer's batches: a job that fails or asks for undo loses only its own changes, while
// the jobs batched with it still commit.
#include "service/commit_queue.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <thread>
#include <vector>

#include "shop/settings_store.h"

namespace orvo::testing {
namespace {

TEST(CommitQueue, AFailedOrUndoneJobLosesOnlyItsOwnChanges) {
  std::string dir = (std::filesystem::temp_directory_path() / "orvo-queue-XXXXXX").string();
  ASSERT_NE(mkdtemp(dir.data()), nullptr);
  const std::string path = dir + "/queue.db";
  auto writer = Connection::open(path, SqliteDb::Mode::kCreate);
  ASSERT_TRUE(writer.ok());
  {
    CommitQueue queue(std::make_unique<Connection>(std::move(writer).value()));
    // Many tills at once, so that kept and undone jobs share batches.
    std::vector<std::thread> tills;
    std::vector<std::int64_t> answers(48);
    for (int i = 0; i < 48; ++i) {
      tills.emplace_back([&, i] {
        const std::string name = "c" + std::to_string(i);
        answers[i] = queue.run(
            [i, name](Connection& c, BatchStock&) -> Result<CommitQueue::Answer> {
              if (Status s = PutCounter(c, name.c_str(), i); !s.ok()) return s;
              if (i % 3 == 1) return Status::IoError("failed after writing");
              return CommitQueue::Answer{i, i % 3 == 2};
            },
            -1);
      });
    }
    for (auto& t : tills) t.join();
    for (int i = 0; i < 48; ++i) EXPECT_EQ(answers[i], i % 3 == 1 ? -1 : i) << i;
  }
  auto c = Connection::open(path, SqliteDb::Mode::kReadWrite);
  ASSERT_TRUE(c.ok());
  for (int i = 0; i < 48; ++i) {
    const std::string name = "c" + std::to_string(i);
    auto v = Counter(*c, name.c_str(), -7);
    ASSERT_TRUE(v.ok());
    EXPECT_EQ(*v, i % 3 == 0 ? i : -7) << i;
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace orvo::testing
