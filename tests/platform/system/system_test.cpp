// Date pictures, the computer name rule and the working-folder file helpers.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "doubles/temp_folder.h"
#include "platform/system/computer_name.h"
#include "platform/system/date_format.h"
#include "platform/system/help.h"
#include "platform/system/work_files.h"

namespace orvo {
namespace {

// Time of day is the same for every date, and nothing here depends on the weekday, so names such
// as Thu have to be worked out by the formatter.
LocalTime Day(int y, int m, int d) { return LocalTime{y, m, d, 9, 5, 0, 0}; }

// The number of letters picks the form: d is 17, ddd is Thu, dddd is Thursday, and a single y
// turns 2005 into 5. Quoted text is copied as it stands, with a doubled quote standing for one, so
// 'd''M' gives d'M.
TEST(DateFormatter, Pictures) {
  EnglishDateFormatter f;
  struct Case {
    LocalTime t;
    const char* picture;
    const char* want;
  } cases[] = {
      {Day(2026, 12, 17), "ddd d MMM yy", "Thu 17 Dec 26"},
      {Day(2026, 12, 17), "dddd MMMM d yyyy", "Thursday December 17 2026"},
      {Day(2026, 3, 1), "MMM d yyyy", "Mar 1 2026"},
      {Day(2024, 2, 29), "ddd d MMM yy", "Thu 29 Feb 24"},
      {Day(2005, 1, 2), "dd/MM/y", "02/01/5"},
      {Day(2000, 1, 1), "dddd", "Saturday"},
      {Day(2026, 12, 17), "'d''M' d", "d'M 17"},
  };
  for (const Case& c : cases) {
    auto r = f.format(c.t, c.picture);
    ASSERT_TRUE(r.ok()) << c.picture;
    EXPECT_EQ(*r, c.want) << c.picture;
  }
  // Days are checked against the month and leap year: 2024 has a 29 February, 2025 has not. 1
  // January 1600 exists in the calendar, so there it is the year that is refused.
  EXPECT_FALSE(f.format(Day(2026, 2, 31), "d").ok());
  EXPECT_FALSE(f.format(Day(2025, 2, 29), "d").ok());
  EXPECT_FALSE(f.format(Day(2026, 13, 1), "d").ok());
  EXPECT_FALSE(f.format(Day(1600, 1, 1), "d").ok());
}

TEST(DateFormatter, LocaleNamesFallBackToEnglish) {
  // Whatever the machine's locale, the C locale's names are English.
  setenv("LC_ALL", "C", 1);
  LocaleDateFormatter f;
  // The format call comes after this, so the names must be the ones the formatter took while
  // LC_ALL was set.
  unsetenv("LC_ALL");
  EXPECT_EQ(*f.format(Day(2026, 12, 17), "dddd d MMMM"), "Thursday 17 December");
}

// The name ends at the first dot and is then cut to 15 characters.
TEST(ComputerName, ShortNameCutTo15) {
  EXPECT_EQ(ShortComputerName("till1.shop.example"), "till1");
  EXPECT_EQ(ShortComputerName("averyveryverylonghostname"), "averyveryverylo");
  EXPECT_EQ(ShortComputerName(""), "");
  // The real name differs by machine, so just its length can be checked.
  EXPECT_LE(ComputerName().size(), kComputerNameMax);
}

// dir refers to the path inside folder, so folder has to be declared first.
class WorkFiles : public ::testing::Test {
 protected:
  // A fatal failure here makes GoogleTest skip the test body, so no test works on relative paths
  // from an empty folder name.
  void SetUp() override { ASSERT_FALSE(folder.path().empty()); }
  testing_support::TempFolder folder;
  const std::filesystem::path& dir = folder.path();
};

TEST_F(WorkFiles, AppendReadSizeRenameRemove) {
  auto f = dir / "bun4.dat";
  EXPECT_FALSE(FileExists(f));
  EXPECT_EQ(ReadWholeFile(f).status().code(), Status::Code::kNotFound);
  EXPECT_EQ(FileSize(f).status().code(), Status::Code::kNotFound);
  // Appending creates the file when it is missing.
  ASSERT_TRUE(AppendToFile(f, "\r\nabc").ok());
  {
    auto a = AppendFile::Open(f);
    ASSERT_TRUE(a.ok());
    // The explicit length keeps the zero byte, at which a plain C string would end. Five bytes are
    // there already, so the file grows to nine.
    ASSERT_TRUE(a->write(std::string("\0x\r\n", 4)).ok());
  }
  EXPECT_EQ(*ReadWholeFile(f), std::string("\r\nabc\0x\r\n", 9));
  EXPECT_EQ(*FileSize(f), 9u);
  EXPECT_EQ(ReadWholeFileBytes(f)->size(), 9u);
  ASSERT_TRUE(RenameFile(f, dir / "bun2.dat").ok());
  EXPECT_FALSE(FileExists(f));
  EXPECT_TRUE(RemoveFile(dir / "bun2.dat").ok());
  EXPECT_EQ(RemoveFile(dir / "bun2.dat").code(), Status::Code::kNotFound);
  EXPECT_FALSE(RenameFile(f, dir / "x").ok());
  // The parent folder is missing and is not created on the way.
  EXPECT_FALSE(AppendToFile(dir / "no" / "such", "x").ok());
}

TEST_F(WorkFiles, InputFileReadsFromAPositionAndRefusesWhatIsNoFile) {
  const auto f = dir / "log";
  std::string bytes;
  // A period of 251 does not divide a power of two, so data taken from the wrong buffer block
  // would differ.
  for (int i = 0; i < 200000; ++i) bytes.push_back(static_cast<char>(i % 251));
  ASSERT_TRUE(AppendToFile(f, bytes).ok());
  auto in = InputFile::Open(f);
  ASSERT_TRUE(in.ok());
  in->seek(65530);  // across the reader's buffer
  EXPECT_EQ(in->read(20), bytes.substr(65530, 20));
  EXPECT_EQ(in->position(), 65550u);
  // Bytes come back as 0 to 255, which keeps -1 free to mean the end.
  EXPECT_EQ(in->next(), static_cast<unsigned char>(bytes[65550]));
  in->seek(199999);
  EXPECT_EQ(in->read(10), bytes.substr(199999));  // one byte is left
  EXPECT_EQ(in->next(), -1);
  in->seek(500000);  // past the end reads nothing
  EXPECT_EQ(in->read(10), "");
  EXPECT_EQ(in->next(), -1);

  EXPECT_EQ(InputFile::Open(dir / "missing").status().code(), Status::Code::kNotFound);
  EXPECT_FALSE(InputFile::Open(dir).ok());
  const auto fifo = dir / "pipe";
  // Opening a pipe normally waits for its other end, so an open that blocked would hang the test
  // here.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_FALSE(InputFile::Open(fifo).ok());   // refused at once, nobody is writing
  EXPECT_FALSE(AppendFile::Open(fifo).ok());  // nor is anybody reading
  EXPECT_FALSE(AppendFile::Open(dir).ok());
}

TEST_F(WorkFiles, HelpNeedsItsFile) {
  // Only the missing file is tried here: starting the desktop's viewer is for people.
  EXPECT_EQ(OpenHelp(dir).code(), Status::Code::kNotFound);
}

}  // namespace
}  // namespace orvo
