// The till starts online against the demo server: it fetches its Parameters record, then the
// stock pictures and the first button page's item pictures into its folder.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "server_process.h"
#include "serverlink/parameters_record.h"
#include "serverlink/record_text.h"

namespace orvo::testing {
namespace {

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string TempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "orvo-e2e-XXXXXX").string();
  return mkdtemp(tmpl.data()) ? tmpl : std::string();
}

TEST(TillAgainstDemoServer, StartsOnlineAndFetchesItsSettings) {
  const std::string till = std::string(ORVO_BINARY_DIR) + "/bin/orvo-till";
  if (access(till.c_str(), X_OK) != 0) GTEST_SKIP() << "build/bin/orvo-till is not built";
  const std::string dir = TempDir();
  ASSERT_FALSE(dir.empty());
  std::string out;
  ASSERT_EQ(RunServerCommand({"demo", dir + "/shop"}, &out), 0) << out;
  ServerProcess server(dir + "/shop/shop.db");
  ASSERT_NE(server.port(), 0);
  const std::string folder = dir + "/till";
  std::filesystem::create_directory(folder);
  // Default settings in the file: whatever of the shop the till shows came from the server.
  ASSERT_EQ(RunServerCommand({"till-config", "--no-shop", "--server", server.address(), "--out",
                              folder + "/orvc.cfg"},
                             &out),
            0)
      << out;

  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(folder.c_str()) != 0) _exit(126);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    execl(till.c_str(), till.c_str(), nullptr);
    _exit(127);
  }
  ASSERT_GT(pid, 0);
  // Online, the till downloads the stock pictures and the first page's item pictures. The
  // file says category 14; m101.bmp is on the first page of category 18 ("all"), which only
  // the server's Parameters record names.
  const std::string lastPicture = folder + "/m101.bmp";
  for (int i = 0; i < 150 && !std::filesystem::exists(folder + "/STOCK24.bmp"); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  for (int i = 0; i < 50 && !std::filesystem::exists(lastPicture); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  kill(pid, SIGTERM);
  int status = 0;
  for (int i = 0; i < 50 && waitpid(pid, &status, WNOHANG) == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  if (waitpid(pid, &status, WNOHANG) == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }

  for (const char* name : {"STOCK1.bmp", "STOCK24.bmp", "m101.bmp"}) {
    const std::string got = Slurp(folder + "/" + name);
    EXPECT_FALSE(got.empty()) << name << " was not fetched";
    EXPECT_EQ(got, Slurp(dir + "/shop/pictures/" + name)) << name;
  }
  const std::string log = Slurp(folder + "/bun4.dat");
  EXPECT_NE(log.find("Switched on"), std::string::npos) << log;
  const std::string cfg = Slurp(folder + "/orvc.cfg");
  ASSERT_EQ(cfg.size(), sizeof(ParametersRecord));
  ParametersRecord rec;
  std::memcpy(&rec, cfg.data(), sizeof rec);
  EXPECT_EQ(ReadText(rec.serverName), server.address());
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace orvo::testing
