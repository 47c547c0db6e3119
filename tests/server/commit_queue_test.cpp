// The writer's batches: a job that fails or asks for undo loses only its own changes, while
// the jobs batched with it still commit.
#include "service/commit_queue.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include "doubles/temp_folder.h"
#include "shop/settings_store.h"
#include "shop_fixture.h"

namespace orvo::testing {
namespace {

// A new database in a folder of its own, and the writer connection of its queue.
class CommitQueueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(folder.path().empty());
    path = ShopDatabase(folder.path().string());
    if (path.empty()) GTEST_SKIP() << PgTestServer::Get().why();
    auto c = Connection::open(path, SqliteDb::Mode::kCreate);
    ASSERT_TRUE(c.ok());
    writer = std::make_unique<Connection>(std::move(c).value());
  }
  void TearDown() override {
    writer.reset();
    DropShopDatabase(path);
  }

  testing_support::TempFolder folder;
  std::string path;
  std::unique_ptr<Connection> writer;
};

TEST_F(CommitQueueTest, AFailedOrUndoneJobLosesOnlyItsOwnChanges) {
  {
    CommitQueue queue(std::move(writer));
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
}

// A job that asks for undo after its savepoint has gone: the undo cannot be done, so its
// writes must not be committed with the batch (before, the failed ROLLBACK TO was ignored and
// the COMMIT kept them).
TEST_F(CommitQueueTest, AnUndoThatCannotBeDoneCommitsNothingOfTheJob) {
  {
    CommitQueue queue(std::move(writer));
    const std::int64_t answer = queue.run(
        [](Connection& c, BatchStock&) -> Result<CommitQueue::Answer> {
          if (Status s = PutCounter(c, "lost", 5); !s.ok()) return s;
          (void)c.db().exec("RELEASE job");  // no savepoint to go back to (an error first time)
          return CommitQueue::Answer{5, true};
        },
        -1);
    EXPECT_EQ(answer, -1);
    // The queue goes on working.
    EXPECT_EQ(queue.run(
                  [](Connection& c, BatchStock&) -> Result<CommitQueue::Answer> {
                    if (Status s = PutCounter(c, "kept", 6); !s.ok()) return s;
                    return CommitQueue::Answer{6, false};
                  },
                  -1),
              6);
  }
  auto c = Connection::open(path, SqliteDb::Mode::kReadWrite);
  ASSERT_TRUE(c.ok());
  auto lost = Counter(*c, "lost", -7);
  ASSERT_TRUE(lost.ok());
  EXPECT_EQ(*lost, -7);
  auto kept = Counter(*c, "kept", -7);
  ASSERT_TRUE(kept.ok());
  EXPECT_EQ(*kept, 6);
}

// The caller of a failed job hears why: the job's own failed statement, or the statement
// that failed the batch; a stored job hears of no failure.
TEST_F(CommitQueueTest, TheFirstFailedStatementReachesTheCaller) {
  CommitQueue queue(std::move(writer));
  Status why;
  auto badStatement = [](Connection& c, BatchStock&) -> Result<CommitQueue::Answer> {
    auto s = c.stmt("INSERT INTO no_such_table VALUES (1)");
    if (!s.ok()) return s.status();
    if (Status r = (*s)->run(); !r.ok()) return r;
    return CommitQueue::Answer{1};
  };
  EXPECT_EQ(queue.run(badStatement, -1, &why), -1);
  EXPECT_FALSE(why.ok());
  EXPECT_NE(why.message().find("no_such_table"), std::string::npos) << why.ToString();

  // The savepoint is gone, so the undo fails: that statement's failure is the batch's.
  auto lostSavepoint = [](Connection& c, BatchStock&) -> Result<CommitQueue::Answer> {
    (void)c.db().exec("RELEASE job");
    return CommitQueue::Answer{5, true};
  };
  EXPECT_EQ(queue.run(lostSavepoint, -1, &why), -1);
  EXPECT_FALSE(why.ok());
  EXPECT_NE(why.message().find("savepoint"), std::string::npos) << why.ToString();

  auto stored = [](Connection& c, BatchStock&) -> Result<CommitQueue::Answer> {
    if (Status s = PutCounter(c, "kept", 6); !s.ok()) return s;
    return CommitQueue::Answer{6};
  };
  EXPECT_EQ(queue.run(stored, -1, &why), 6);
  EXPECT_TRUE(why.ok()) << why.ToString();
}

}  // namespace
}  // namespace orvo::testing
