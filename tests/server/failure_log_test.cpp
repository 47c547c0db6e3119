// The store's failures in the server log: one line per kind of failure a minute, counting
// the ones held back.
#include "service/failure_log.h"

#include <gtest/gtest.h>

namespace orvo::testing {
namespace {

TEST(FailureLog, OneLinePerKindAMinuteWithTheHeldBackCount) {
  FailureLog log;
  const Status full = Status::IoError("database: database or disk is full");
  const Status locked = Status::IoError("database: database is locked");
  EXPECT_EQ(log.line(full, 1000), "IO error: database: database or disk is full");
  EXPECT_EQ(log.line(full, 2000), std::nullopt);
  EXPECT_EQ(log.line(full, 60'999), std::nullopt);
  // Another kind is said at once, whatever the first is doing.
  EXPECT_EQ(log.line(locked, 3000), "IO error: database: database is locked");
  EXPECT_EQ(log.line(full, 61'000),
            "IO error: database: database or disk is full (and 2 more since the last such line)");
  EXPECT_EQ(log.line(full, 62'000), std::nullopt);
  EXPECT_EQ(log.line(locked, 63'000), "IO error: database: database is locked");
}

}  // namespace
}  // namespace orvo::testing
