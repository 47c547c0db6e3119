// SIGHUP: the running server reloads its certificate and keeps its connections; its log is
// one line per event.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <thread>

#include "server_process.h"
#include "serverlink/orvo_client_stub.h"
#include "shop_fixture.h"

namespace orvo::testing {
namespace {

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool WaitForText(const std::string& path, const std::string& text) {
  for (int i = 0; i < 100; ++i) {
    if (Slurp(path).find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

TEST(Reload, SighupReloadsTheCertificateAndKeepsTheConnections) {
  const testing_support::TempFolder folder;
  const std::string dir = folder.path().string();
  ASSERT_FALSE(dir.empty());
  std::string out;
  ASSERT_EQ(RunServerCommand({"demo", dir + "/shop"}, &out), 0) << out;
  const std::string log = dir + "/server.log";
  ServerProcess server(dir + "/shop/shop.db", {}, "127.0.0.1:0", log);
  ASSERT_NE(server.port(), 0);

  OrvoClientStub till;
  ASSERT_TRUE(till.bind(server.address()).ok());
  ParametersRecord params;
  ASSERT_TRUE(till.getParameters(params).ok());

  server.signal(SIGHUP);
  ASSERT_TRUE(WaitForText(log, "reloaded the server certificate; 1 connection(s) kept"))
      << Slurp(log);
  ASSERT_TRUE(till.getParameters(params).ok());  // the same association answers
  // A damaged certificate is not taken: the one in use stays and the server serves on.
  { std::ofstream(dir + "/shop/shop.db.server.pem") << "not a certificate"; }
  server.signal(SIGHUP);
  ASSERT_TRUE(WaitForText(log, "reload: kept the certificate in use")) << Slurp(log);
  ASSERT_TRUE(till.getParameters(params).ok());

  const std::string text = Slurp(log);
  EXPECT_EQ(text.find("closed the connection"), std::string::npos) << text;
  // One line per event, each stamped with the UTC time and the program's name.
  std::istringstream lines(text);
  const std::regex line(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ orvo-server: .+)");
  for (std::string l; std::getline(lines, l);) EXPECT_TRUE(std::regex_match(l, line)) << l;
  server.stop(SIGTERM);
}

// Under systemd, standard error is the journal's stream (JOURNAL_STREAM names it), which
// stamps every line itself: the server's lines carry no time of their own there.
TEST(Reload, LinesToTheJournalCarryNoTimeOfTheirOwn) {
  const testing_support::TempFolder folder;
  const std::string dir = folder.path().string();
  ASSERT_FALSE(dir.empty());
  std::string out;
  ASSERT_EQ(RunServerCommand({"init", "--db", dir + "/shop.db"}, &out), 0) << out;
  const std::string log = dir + "/journal.log";
  { std::ofstream touch(log); }
  struct stat st {};
  ASSERT_EQ(::stat(log.c_str(), &st), 0);
  const std::string stream = std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
  setenv("JOURNAL_STREAM", stream.c_str(), 1);
  ServerProcess server(dir + "/shop.db", {}, "127.0.0.1:0", log);
  unsetenv("JOURNAL_STREAM");
  ASSERT_NE(server.port(), 0);
  server.signal(SIGHUP);
  ASSERT_TRUE(WaitForText(log, "orvo-server: reloaded the server certificate")) << Slurp(log);
  std::istringstream lines(Slurp(log));
  for (std::string l; std::getline(lines, l);) EXPECT_EQ(l.rfind("orvo-server: ", 0), 0u) << l;
  server.stop(SIGTERM);
}

}  // namespace
}  // namespace orvo::testing
