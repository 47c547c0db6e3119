// Atomic replacement of a file: whole new content or the old file untouched.
#include "platform/system/atomic_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "doubles/temp_folder.h"

namespace orvo {
namespace {

class AtomicFileTest : public ::testing::Test {
 protected:
  std::string Read(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  static Bytes B(const std::string& s) { return Bytes(s.begin(), s.end()); }
  testing_support::TempFolder folder_;
  const std::filesystem::path& dir_ = folder_.path();
};

TEST_F(AtomicFileTest, ReplacesWholeAndKeepsPermissions) {
  const auto file = dir_ / "orvc.cfg";
  ASSERT_TRUE(WriteFileAtomic(file, B("first version, longer")).ok());
  ::chmod(file.c_str(), 0640);
  ASSERT_TRUE(WriteFileAtomic(file, B("second")).ok());
  EXPECT_EQ(Read(file), "second");
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_FALSE(std::filesystem::exists(AtomicTempPath(file)));

  AtomicWriteOptions secret;
  secret.mode = 0600;
  ASSERT_TRUE(WriteFileAtomic(dir_ / "orvc.key", B("k"), secret).ok());
  ASSERT_EQ(::stat((dir_ / "orvc.key").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
}

// A child process replaces the file over and over and is killed while the temporary file is
// being written: the file is the old content or a whole new one, never torn, and the next
// write succeeds over what the crash left behind.
TEST_F(AtomicFileTest, KilledWriterLeavesOldOrWholeFileAndNextWriteSucceeds) {
  const auto file = dir_ / "orvc.cfg";
  ASSERT_TRUE(WriteFileAtomic(file, B("old content")).ok());
  const std::string large(16 << 20, 'n');
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    for (;;) (void)WriteFileAtomic(file, B(large));
  }
  const auto tmp = AtomicTempPath(file);
  bool caught = false;
  for (int i = 0; i < 200000 && !caught; ++i) {
    struct stat st {};
    caught = ::stat(tmp.c_str(), &st) == 0 && st.st_size > 0 && st.st_size < off_t(large.size());
    if (!caught) ::usleep(50);
  }
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(caught) << "the writer was never seen mid-write";
  EXPECT_TRUE(WIFSIGNALED(status));
  const std::string after = Read(file);
  EXPECT_TRUE(after == "old content" || after == large) << after.size() << " bytes";
  ASSERT_TRUE(WriteFileAtomic(file, B("newer")).ok());
  EXPECT_EQ(Read(file), "newer");
  EXPECT_FALSE(std::filesystem::exists(tmp));
}

TEST_F(AtomicFileTest, UnwritableFolderFailsWithReasonAndTouchesNothing) {
  const auto file = dir_ / "missing-folder" / "orvc.cfg";
  Status s = WriteFileAtomic(file, B("x"));
  EXPECT_EQ(s.code(), Status::Code::kIoError);
  EXPECT_NE(s.message().find("missing-folder"), std::string::npos);
  // A folder in the way of the file: the rename fails, the temporary file is removed.
  std::filesystem::create_directory(dir_ / "orvc.cfg");
  EXPECT_FALSE(WriteFileAtomic(dir_ / "orvc.cfg", B("x")).ok());
  EXPECT_TRUE(std::filesystem::is_directory(dir_ / "orvc.cfg"));
  EXPECT_FALSE(std::filesystem::exists(AtomicTempPath(dir_ / "orvc.cfg")));
}

}  // namespace
}  // namespace orvo
