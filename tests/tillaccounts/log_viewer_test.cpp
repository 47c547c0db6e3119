// The log viewer: paging 31 999 bytes at a time forward and back, the buttons' states, a
// missing current or previous log, and bytes that are not text.
#include "tillaccounts/log_viewer.h"

#include <sys/stat.h>

#include "till_accounts_fixture.h"

namespace orvo {
namespace {

// Drives the log viewer through a scripted dialog over real files. Walk writes a log, opens the
// viewer, presses the given buttons and records after each step the page shown, the position kept
// and the state of both buttons. The page tests compare that whole record with the expected steps.
// The remaining tests open the viewer on logs that are missing, cannot be opened, hold odd bytes
// or grow while it is open.
class LogViewer : public TillAccountsTest {
 protected:
  // A log of `size` bytes whose every byte tells its offset's page (a, b, c, ...).
  void WriteLog(const char* name, std::uint64_t size) {
    std::string bytes(size, '\0');
    // Offsets 0 to 31998 give 'a' and offset 31999 gives 'b', so the first letter of a page shows
    // where reading began.
    for (std::uint64_t i = 0; i < size; ++i) bytes[i] = static_cast<char>('a' + i / kLogPageBytes);
    ASSERT_TRUE(AppendToFile(sys.file(name), bytes).ok());
  }
  // What the viewer shows after each step: the page (its length and first byte), the
  // position kept and whether Next and Previous are enabled.
  struct Seen {
    std::size_t length;
    char first;
    std::uint64_t position;
    bool next, previous;
    bool operator==(const Seen&) const = default;
  };
  static Seen Look(ScriptedDialog& d, const LogViewerProc& p) {
    const std::string text = d.text(logedit::kText);
    // An empty page has no first byte and is recorded as '-', which WriteLog does not produce for
    // these sizes.
    return {text.size(), text.empty() ? '-' : text[0], p.position(), d.enabled(logedit::kNext),
            d.enabled(logedit::kPrevious)};
  }
  // Opens the viewer on bun4.dat of `size` bytes and presses the buttons in order.
  std::vector<Seen> Walk(std::uint64_t size, std::vector<int> presses) {
    WriteLog(kLogFile, size);
    LogViewerProc proc(sys.file(kLogFile));
    std::vector<Seen> seen;
    // The script is registered before runModal, which runs it; `seen` is therefore complete when
    // it is returned.
    ui.onModal("logedit", [&](ScriptedDialog& d) {
      seen.push_back(Look(d, proc));
      for (int id : presses) {
        d.press(id);
        seen.push_back(Look(d, proc));
      }
      d.press(1);
    });
    ui.runModal(LogViewerTemplate(), proc, Owner::kMainWindow);
    return seen;
  }
  static constexpr int kNext = logedit::kNext, kPrev = logedit::kPrevious;
  static constexpr std::uint64_t P = kLogPageBytes;
};

// A full page leaves Next enabled even when the file ends right there, so Next leads to an empty
// page, and only that one disables it.
TEST_F(LogViewer, ExactlyOnePageThenAnEmptyOne) {
  EXPECT_EQ(Walk(31999, {kNext, kPrev}), (std::vector<Seen>{
                                             {P, 'a', P, true, false},
                                             {0, '-', P, false, true},
                                             {P, 'a', P, true, false},
                                         }));
}

// A page that is not full leaves the position at its start, here 0, and disables Next.
TEST_F(LogViewer, OneByteShortOfAPage) {
  EXPECT_EQ(Walk(31998, {}), (std::vector<Seen>{{P - 1, 'a', 0, false, false}}));
}

// 64000 - 2 * 31999 leaves 2 bytes for the third page. The position is 2 * P on both the second
// and the third page, because only a full page moves it on, yet Previous must lead to 'a' from the
// one and to 'b' from the other. The position alone does not tell which page is shown.
TEST_F(LogViewer, TwoFullPagesAndTwoBytesForwardAndBack) {
  EXPECT_EQ(Walk(64000, {kNext, kNext, kPrev, kPrev}), (std::vector<Seen>{
                                                           {P, 'a', P, true, false},
                                                           {P, 'b', 2 * P, true, true},
                                                           {2, 'c', 2 * P, false, true},
                                                           {P, 'b', 2 * P, true, true},
                                                           {P, 'a', P, true, false},
                                                       }));
}

// The second page holds 40000 - 31999 = 8001 bytes.
TEST_F(LogViewer, FortyThousandBytes) {
  EXPECT_EQ(Walk(40000, {kNext, kPrev}), (std::vector<Seen>{
                                             {P, 'a', P, true, false},
                                             {8001, 'b', P, false, true},
                                             {P, 'a', P, true, false},
                                         }));
}

TEST_F(LogViewer, MissingCurrentLogIsCreatedEmpty) {
  // The start value would remain if the script did not run, so an empty text proves that the
  // viewer opened.
  std::string shown = "unset";
  ui.onModal("logedit", [&](ScriptedDialog& d) {
    shown = d.text(logedit::kText);
    EXPECT_FALSE(d.enabled(logedit::kNext));
    EXPECT_FALSE(d.enabled(logedit::kPrevious));
    EXPECT_EQ(d.title(), "Orvo log");
    d.press(1);
  });
  ShowLogViewer(sys);
  EXPECT_EQ(shown, "");
  EXPECT_TRUE(FileExists(sys.file(kLogFile)));
  EXPECT_TRUE(ui.messages().empty());
}

TEST_F(LogViewer, CurrentLogThatCannotBeOpenedShowsAnEmptyPage) {
  // A directory under the log's name makes opening fail although its folder is fine. The viewer
  // still opens, after a message.
  std::filesystem::create_directory(sys.file(kLogFile));
  std::string shown = "unset";
  ui.onModal("logedit", [&](ScriptedDialog& d) {
    shown = d.text(logedit::kText);
    d.press(1);
  });
  ShowLogViewer(sys);
  EXPECT_EQ(shown, "");
  EXPECT_EQ(Messages(), std::vector<std::string>{"Problem: Data file: bun4.dat."});
}

TEST_F(LogViewer, PipesInPlaceOfTheLogsAreRefusedWithoutWaiting) {
  // Opening a pipe for reading normally waits for a writer, and none exists here, so a plain open
  // would hang the test.
  ASSERT_EQ(::mkfifo(sys.file(kLogFile).c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo(sys.file(kOldLogFile).c_str(), 0600), 0);
  // One script is enough, since the previous log is refused before a viewer opens.
  ui.onModal("logedit", [](ScriptedDialog& d) {
    EXPECT_EQ(d.text(logedit::kText), "");
    d.press(1);
  });
  ShowLogViewer(sys);
  ShowPreviousLogViewer(sys);
  EXPECT_EQ(Messages(), (std::vector<std::string>{
                            "Problem: Data file: bun4.dat.",
                            "Problem: Previous log file does not yet exist.",
                        }));
}

TEST_F(LogViewer, MissingPreviousLogOpensNoViewer) {
  ShowPreviousLogViewer(sys);
  EXPECT_EQ(Messages(), std::vector<std::string>{"Problem: Previous log file does not yet exist."});
  EXPECT_TRUE(ui.dialogs().empty());
  // Asking for the previous log must not create it, unlike the current one.
  EXPECT_FALSE(FileExists(sys.file(kOldLogFile)));

  WriteLog(kOldLogFile, 100);
  ui.onModal("logedit", [](ScriptedDialog& d) {
    EXPECT_EQ(d.text(logedit::kText), std::string(100, 'a'));
    d.press(1);
  });
  ShowPreviousLogViewer(sys);
}

TEST_F(LogViewer, BytesThatAreNotTextAreShownNotCutOff) {
  // The length is given because the text contains a zero byte, at which a plain literal would end.
  ASSERT_TRUE(AppendToFile(sys.file(kLogFile), std::string("Caf\xE9\r\n\0\x01z\tend", 13)).ok());
  ui.onModal("logedit", [](ScriptedDialog& d) {
    // The byte E9 is shown as é, and the bytes 0 and 1 each become the replacement character EF BF
    // BD; line ends and the tab stay.
    EXPECT_EQ(d.text(logedit::kText), "Café\r\n\xEF\xBF\xBD\xEF\xBF\xBDz\tend");
    d.press(1);
  });
  ShowLogViewer(sys);
}

TEST_F(LogViewer, EntriesAppendedMeanwhileAppearWhenThePageIsReadAgain) {
  WriteLog(kLogFile, 31999 + 10);
  LogViewerProc proc(sys.file(kLogFile));
  ui.onModal("logedit", [&](ScriptedDialog& d) {
    d.press(logedit::kNext);
    EXPECT_EQ(d.text(logedit::kText).size(), 10u);
    ASSERT_TRUE(AppendToFile(sys.file(kLogFile), "\r\nnew entry\r\n").ok());
    // Next is disabled on the short last page, so the test goes back and forward to have it read
    // again.
    d.press(logedit::kPrevious);
    d.press(logedit::kNext);
    // The new entry adds 13 bytes: 9 characters and two line ends of 2 bytes. A page kept in
    // memory would still show 10.
    EXPECT_EQ(d.text(logedit::kText).size(), 10u + 13u);
    d.press(1);
  });
  ui.runModal(LogViewerTemplate(), proc, Owner::kMainWindow);
}

}  // namespace
}  // namespace orvo
