// The till starts online against the demo server: it fetches its Parameters record, then the
// stock pictures and the first button page's item pictures into its folder.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "doubles/temp_folder.h"
#include "payment/pending_commit.h"
#include "server_process.h"
#include "serverlink/parameters_record.h"
#include "serverlink/record_text.h"

namespace orvo::testing {
namespace {

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs orvo-till in `folder` until `done` says so (at most ~15 s), then stops it.
template <typename Done>
void RunTillUntil(const std::string& till, const std::string& folder, Done done) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(folder.c_str()) != 0) _exit(126);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    execl(till.c_str(), till.c_str(), nullptr);
    _exit(127);
  }
  ASSERT_GT(pid, 0);
  for (int i = 0; i < 150 && !done(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  kill(pid, SIGTERM);
  int status = 0;
  for (int i = 0; i < 50 && waitpid(pid, &status, WNOHANG) == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  if (waitpid(pid, &status, WNOHANG) == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
}

std::string LanAddress() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return {};
  std::string found;
  for (ifaddrs* i = list; i && found.empty(); i = i->ifa_next) {
    if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET) continue;
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(i->ifa_addr)->sin_addr, text, sizeof text);
    if (std::string(text).rfind("127.", 0) != 0) found = text;
  }
  freeifaddrs(list);
  return found;
}

// The till program uses the credentials enrol-till put in its folder: across the LAN, where
// the server takes no plain RPC, the enrolled till starts online; the same folder without
// them is refused and starts offline.
TEST(TillAgainstDemoServer, AnEnrolledTillReachesTheServerAcrossTheLanOverTls) {
  const std::string till = std::string(ORVO_BINARY_DIR) + "/bin/orvo-till";
  if (access(till.c_str(), X_OK) != 0) GTEST_SKIP() << "build/bin/orvo-till is not built";
  const std::string lan = LanAddress();
  if (lan.empty()) GTEST_SKIP() << "this machine has no non-loopback IPv4 address";
  const testing_support::TempFolder temp;
  const std::string dir = temp.path().string();
  ASSERT_FALSE(dir.empty());
  std::string out;
  ASSERT_EQ(RunServerCommand({"demo", dir + "/shop"}, &out), 0) << out;
  const std::string log = dir + "/server.log";
  ServerProcess server(dir + "/shop/shop.db", {}, "0.0.0.0:0", log);
  ASSERT_NE(server.port(), 0);
  const std::string address = lan + ":" + std::to_string(server.port());
  for (bool enrolled : {false, true}) {
    SCOPED_TRACE(enrolled ? "enrolled" : "not enrolled");
    const std::string folder = dir + (enrolled ? "/enrolled" : "/plain");
    std::filesystem::create_directory(folder);
    std::vector<std::string> args = {"till-config", "--db",  dir + "/shop/shop.db", "--server",
                                     address,       "--out", folder + "/orvc.cfg"};
    if (enrolled) args.insert(args.end(), {"--till", "lane-1"});
    ASSERT_EQ(RunServerCommand(args, &out), 0) << out;
    RunTillUntil(till, folder, [&] {
      return enrolled ? std::filesystem::exists(folder + "/STOCK24.bmp")
                      : Slurp(log).find("refused a plain connection") != std::string::npos;
    });
    EXPECT_EQ(std::filesystem::exists(folder + "/STOCK24.bmp"), enrolled);
  }
  const std::string text = Slurp(log);
  EXPECT_NE(text.find("refused a plain connection from " + lan), std::string::npos) << text;
  EXPECT_EQ(text.find("refused the till"), std::string::npos) << text;
}

TEST(TillAgainstDemoServer, StartsOnlineAndFetchesItsSettings) {
  const std::string till = std::string(ORVO_BINARY_DIR) + "/bin/orvo-till";
  if (access(till.c_str(), X_OK) != 0) GTEST_SKIP() << "build/bin/orvo-till is not built";
  const testing_support::TempFolder temp;
  const std::string dir = temp.path().string();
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
}

// The program itself settles a sale left pending by an earlier run before anything else: the
// record kept in pending.dat (as the till writes it before the call goes out) is sent at the
// start, stored once, logged once, and pending.dat goes.
TEST(TillAgainstDemoServer, StartsBySettlingASaleLeftPending) {
  const std::string till = std::string(ORVO_BINARY_DIR) + "/bin/orvo-till";
  if (access(till.c_str(), X_OK) != 0) GTEST_SKIP() << "build/bin/orvo-till is not built";
  const testing_support::TempFolder temp;
  const std::string dir = temp.path().string();
  ASSERT_FALSE(dir.empty());
  std::string out;
  ASSERT_EQ(RunServerCommand({"demo", dir + "/shop"}, &out), 0) << out;
  ServerProcess server(dir + "/shop/shop.db");
  ASSERT_NE(server.port(), 0);
  const std::string folder = dir + "/till";
  std::filesystem::create_directory(folder);
  ASSERT_EQ(RunServerCommand({"till-config", "--db", dir + "/shop/shop.db", "--server",
                              server.address(), "--out", folder + "/orvc.cfg"},
                             &out),
            0)
      << out;
  PendingCommit p;
  p.kind = PendingKind::kSale;
  TransactionRecord& b = p.record;
  b.number = 1;
  b.count = 1;
  b.itemNumbers[0] = 101;
  WriteText(b.descriptions[0], "Gin London Dry 70cl");
  b.lineTotal[0] = b.subtotal = b.grandTotal = b.paidCash = 25.80f;
  b.nonTaxable[0] = b.totalNonTaxable = 25.80f;
  b.clerk = 1;
  WriteText(b.paymentType, "Cash");
  WriteText(b.computerName, "E2E-TILL");
  ASSERT_TRUE(WritePendingCommit(folder + "/" + kPendingCommitFile, p).ok());

  const std::string pending = folder + "/" + kPendingCommitFile;
  RunTillUntil(till, folder, [&] { return !std::filesystem::exists(pending); });
  EXPECT_FALSE(std::filesystem::exists(pending));
  ASSERT_EQ(RunServerCommand({"transactions", "--db", dir + "/shop/shop.db"}, &out), 0) << out;
  EXPECT_NE(out.find("1 transaction(s)"), std::string::npos) << out;
  EXPECT_NE(out.find("E2E-TILL"), std::string::npos) << out;
  const std::string log = Slurp(folder + "/bun4.dat");
  EXPECT_NE(log.find("Transaction 1\r\n101  Gin London Dry 70cl"), std::string::npos) << log;
}

}  // namespace
}  // namespace orvo::testing
