// The real orvo-till, offscreen in a folder of its own: it starts on a never-used orvc.cfg
// (offline, no logon), and SIGTERM runs the normal shutdown: orvc.cfg saved, "Switched off"
// and "Operator" logged.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "qt_test_app.h"

namespace orvo {
namespace {

namespace fs = std::filesystem;
constexpr std::size_t kParametersSize = 43030;

// A file that doesn't exist yet reads as an empty string, so WaitFor can poll for a log before the
// till has created it.
std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Waits (polling, at most `seconds`) until `file` holds `text`.
bool WaitFor(const fs::path& file, const std::string& text, int seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < end) {
    // The whole file is read again each time, so a text that was only partly written at one poll
    // is found at a later one.
    if (ReadAll(file).find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  return false;
}

TEST(TillBinary, StartsOfflineAndShutsDownCleanlyOnSigterm) {
  orvo::testing::TestApp();
  const fs::path dir = fs::temp_directory_path() / ("orvo_till_e2e_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  {
    // The inner block closes the stream, so all the zeros are in the file before the till starts.
    std::ofstream cfg(dir / "orvc.cfg", std::ios::binary);
    const std::string zeros(kParametersSize, '\0');  // a never-used file: starts offline
    cfg.write(zeros.data(), static_cast<std::streamsize>(zeros.size()));
  }

  QProcess till;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // The till is a process of its own and needs the offscreen settings in its environment. The
  // configuration file belongs to this process and lasts until it ends.
  env.insert(QStringLiteral("QT_QPA_PLATFORM"),
             QStringLiteral("offscreen:configfile=") + orvo::testing::OffscreenConfig());
  till.setProcessEnvironment(env);
  till.setWorkingDirectory(QString::fromStdString(dir.string()));
  till.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  till.start(QStringLiteral(ORVO_BINARY_DIR "/bin/orvo-till"), {});
  ASSERT_TRUE(till.waitForStarted(10000));

  // SIGTERM waits for this line in the log, because a signal that came before the till handles it
  // would end the process with no shutdown. A timeout is only an EXPECT, so the till is still
  // stopped below.
  const bool switchedOn = WaitFor(dir / "bun4.dat", "Switched on", 20);
  EXPECT_TRUE(switchedOn);
  ::kill(static_cast<pid_t>(till.processId()), SIGTERM);
  const bool finished = till.waitForFinished(20000);
  // Comes before the ASSERT, which leaves the test, so that a till that hangs isn't left running.
  if (!finished) till.kill();
  ASSERT_TRUE(finished);
  // A process that dies from the signal itself is reported as CrashExit.
  EXPECT_EQ(till.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(till.exitCode(), 0);

  const std::string log = ReadAll(dir / "bun4.dat");
  const auto on = log.find("Switched on"), off = log.find("Switched off"),
             op = log.find("Operator");
  // A text that isn't found gives npos, the largest value, which would pass as the later position
  // in the order checks below. Each text is therefore checked for on its own first.
  EXPECT_NE(on, std::string::npos);
  EXPECT_NE(off, std::string::npos) << log;
  EXPECT_NE(op, std::string::npos) << log;
  EXPECT_LT(on, off);
  EXPECT_LT(off, op);
  const std::string cfg = ReadAll(dir / "orvc.cfg");
  EXPECT_EQ(cfg.size(), kParametersSize);
  EXPECT_NE(cfg, std::string(kParametersSize, '\0'));  // stamped and saved
  fs::remove_all(dir);
}

}  // namespace
}  // namespace orvo
