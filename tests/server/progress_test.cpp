// The progress of long commands as a person sees it: a bar redrawn in place on a terminal,
// plain periodic lines into a pipe, and always a closing line with the count, time and rate.
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "server_process.h"
#include "shop_fixture.h"

namespace orvo::testing {
namespace {

// Runs orvo-server with `args`, its standard output and error on a new pseudo-terminal (or a
// pipe), and returns what it wrote. `columns` sets the terminal's width (0: the default).
std::string RunOn(bool terminal, const std::vector<std::string>& args, int* exitCode,
                  unsigned short columns = 0) {
  std::vector<std::string> all = {ServerBinary()};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  int fd = -1;
  pid_t pid = -1;
  if (terminal) {
    winsize size{};
    size.ws_row = 24;
    size.ws_col = columns;
    pid = forkpty(&fd, nullptr, nullptr, columns ? &size : nullptr);
  } else {
    int fds[2];
    if (pipe(fds) != 0) return {};
    pid = fork();
    if (pid == 0) {
      dup2(fds[1], STDOUT_FILENO);
      dup2(fds[1], STDERR_FILENO);
      close(fds[0]);
      close(fds[1]);
    } else {
      close(fds[1]);
      fd = fds[0];
    }
  }
  if (pid == 0) {
    setenv("ORVO_PROGRESS_SECONDS", "0.05", 1);
    execv(argv[0], argv.data());
    _exit(127);
  }
  std::string out;
  char buf[4096];
  for (;;) {
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) break;  // EOF on a pipe, EIO on a terminal whose last writer is gone
    out.append(buf, static_cast<std::size_t>(n));
  }
  close(fd);
  int status = 0;
  waitpid(pid, &status, 0);
  *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return out;
}

std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

class Progress : public ShopFixture {
 protected:
  void SetUp() override {
    ShopFixture::SetUp();
    shop_.reset();
    csv_ = dir_ + "/many.csv";
    std::ofstream out(csv_);
    out << "number,description,category,stock\n";
    for (int i = 1000; i < 1000 + kItems; ++i) out << i << ",Item " << i << ",3,5\n";
  }
  static constexpr int kItems = 60000;
  std::string csv_;
};

TEST_F(Progress, ABarOnATerminal) {
  int rc = -1;
  const std::string out = RunOn(true, {"import-items", "--db", db_, csv_}, &rc);
  ASSERT_EQ(rc, 0) << out;
  EXPECT_GE(Count(out, "\r"), 2u) << out;  // redrawn in place
  EXPECT_NE(out.find("import-items: ["), std::string::npos) << out;
  EXPECT_NE(out.find(" of 60000 items, "), std::string::npos) << out;
  EXPECT_NE(out.find("items/s"), std::string::npos) << out;
  EXPECT_NE(out.find("import-items: done, 60000 items in "), std::string::npos) << out;
  EXPECT_NE(out.find("Imported 60000 item(s)"), std::string::npos) << out;
}

TEST_F(Progress, PlainLinesIntoAPipe) {
  struct Case {
    std::vector<std::string> args;
    std::string closing, onTheWay;
  } cases[] = {
      // The import runs long enough for plain lines on the way.
      {{"import-items", "--db", db_, csv_},
       "import-items: done, 60000 items in ",
       " of 60000 items, "},
      {{"export-items", "--db", db_, "--out", dir_ + "/out.csv"}, "export-items: done, "},
      {{"backup", "--db", db_, dir_ + "/copy.db"}, "backup: done, "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front());
    if (PostgresBackend() && c.args.front() == "backup") continue;  // shop files only
    int rc = -1;
    const std::string out = RunOn(false, c.args, &rc);
    ASSERT_EQ(rc, 0) << out;
    EXPECT_EQ(out.find('\r'), std::string::npos) << out;
    EXPECT_EQ(out.find('\033'), std::string::npos) << out;
    EXPECT_EQ(out.find('['), std::string::npos) << out;  // no bar
    EXPECT_NE(out.find(c.closing), std::string::npos) << out;
    if (!c.onTheWay.empty()) {
      EXPECT_GE(Count(out, c.onTheWay), 1u) << out;
    }
    EXPECT_EQ(out.back(), '\n');  // whole lines only
  }
}

// Every line redrawn in place on a terminal fits its width: the bar narrows, and on a narrow
// one goes, rather than wrapping into a new line at each redraw.
TEST_F(Progress, TheBarFitsTheTerminal) {
  struct Case {
    unsigned short columns;
    bool bar;
  } cases[] = {{120, true}, {80, true}, {40, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.columns);
    int rc = -1;
    const std::string out = RunOn(true, {"import-items", "--db", db_, csv_}, &rc, c.columns);
    ASSERT_EQ(rc, 0) << out;
    EXPECT_GE(Count(out, "\r"), 2u) << out;
    EXPECT_EQ(out.find("import-items: [") != std::string::npos, c.bar) << out;
    std::string line;
    for (char ch : out + "\n") {
      if (ch == '\r' || ch == '\n') {
        // The redrawn lines end in "erase to the end of the line"; the others are printed once.
        if (const auto esc = line.find("\033[K"); esc != std::string::npos) {
          line.erase(esc, 3);
          EXPECT_LT(line.size(), c.columns) << line;
        }
        line.clear();
      } else {
        line += ch;
      }
    }
  }
}

// The closing line's time and rate are of the whole export: the reading of the rows, which
// is most of it, as well as their writing.
TEST_F(Progress, TheExportsRateIsOverTheWholeExport) {
  ASSERT_EQ(RunServerCommand({"import-items", "--db", db_, csv_}), 0);
  const auto start = std::chrono::steady_clock::now();
  int rc = -1;
  const std::string out =
      RunOn(false, {"export-items", "--db", db_, "--out", dir_ + "/out.csv"}, &rc);
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ASSERT_EQ(rc, 0) << out;
  const std::string done = "export-items: done, 60021 items in ";  // the fixture's 21 too
  const auto at = out.find(done);
  ASSERT_NE(at, std::string::npos) << out;
  const double seconds = std::strtod(out.c_str() + at + done.size(), nullptr);
  const auto open = out.find('(', at);
  ASSERT_NE(open, std::string::npos) << out;
  const double rate = std::strtod(out.c_str() + open + 1, nullptr);
  EXPECT_GE(seconds, wall / 2) << out << " (the command took " << wall << " s)";
  EXPECT_LE(rate, 60000 / (wall / 2)) << out;
}

}  // namespace
}  // namespace orvo::testing
