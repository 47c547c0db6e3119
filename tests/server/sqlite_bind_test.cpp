// A bind that fails is not ignored: the statement refuses to run until it is reset.
#include <gtest/gtest.h>

#include <filesystem>

#include "doubles/temp_folder.h"
#include "store/sqlite_db.h"

namespace orvo::testing {
namespace {

TEST(SqliteBind, AFailedBindRefusesTheStepUntilReset) {
  testing_support::TempFolder folder;
  ASSERT_FALSE(folder.path().empty());
  const std::string dir = folder.path().string();
  {
    auto db = SqliteDb::open(dir + "/bind.db", SqliteDb::Mode::kCreate);
    ASSERT_TRUE(db.ok()) << db.status().message();
    auto st = db->prepare("SELECT ?1");
    ASSERT_TRUE(st.ok());
    SqliteStmt& s = *st;
    s.bind(1, std::int64_t{5}).bind(2, std::int64_t{6});  // there is no parameter 2
    EXPECT_FALSE(s.step());
    EXPECT_NE(s.status().message().find("cannot bind parameter 2"), std::string::npos)
        << s.status().message();
    s.reset();
    s.bind(1, std::int64_t{7});
    ASSERT_TRUE(s.step()) << s.status().message();
    EXPECT_EQ(s.int64(0), 7);
    s.reset();
    s.bind(3, "text");
    EXPECT_FALSE(s.run().ok());
  }
}

}  // namespace
}  // namespace orvo::testing
