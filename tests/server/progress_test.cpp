// The progress of long commands as a person sees it: a bar redrawn in place on a terminal,
// plain periodic lines into a pipe, and always a closing line with the count, time and rate.
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "server_process.h"
#include "shop_fixture.h"

namespace orvo::testing {
namespace {

// Runs orvo-server with `args`, its standard output and error on a new pseudo-terminal (or a
// pipe), and returns what it wrote.
std::string RunOn(bool terminal, const std::vector<std::string>& args, int* exitCode) {
  std::vector<std::string> all = {ServerBinary()};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  int fd = -1;
  pid_t pid = -1;
  if (terminal) {
    pid = forkpty(&fd, nullptr, nullptr, nullptr);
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

}  // namespace
}  // namespace orvo::testing
