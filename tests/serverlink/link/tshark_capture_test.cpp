// A loopback capture of a till session decoded by Wireshark's tshark as DCE/RPC: bind,
// get parameters, item lookup, a fragmented commit sale and a fault, with no frame marked
// malformed. Skipped where tshark is missing or may not capture.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "doubles/temp_folder.h"
#include "fixed_server/fixed_orvo_server.h"
#include "platform/rpc/rpc_client.h"
#include "platform/rpc/rpc_status.h"
#include "serverlink/operations.h"
#include "serverlink/orvo_client_stub.h"

extern char** environ;

namespace orvo {
namespace {

std::string Slurp(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string Shell(const std::string& command) {
  std::string out;
  if (FILE* p = ::popen(command.c_str(), "r")) {
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    ::pclose(p);
  }
  return out;
}

// tshark capturing and decoding the loopback traffic of one port for the life of this
// object: one line per frame with its source port, DCE/RPC PDU types and opnums, and
// whether it was marked malformed.
class Capture {
 public:
  Capture(const std::filesystem::path& folder, std::uint16_t port)
      : out_(folder / "frames.txt"), log_(folder / "capture.log"), port_(port) {
    const std::string filter = "tcp port " + std::to_string(port);
    const std::string decodeAs = "tcp.port==" + std::to_string(port) + ",dcerpc";
    const std::string out = out_.string(), log = log_.string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const char* argv[] = {"tshark",       "-i",
                          "lo",           "-f",
                          filter.c_str(), "-l",
                          "-d",           decodeAs.c_str(),
                          "-T",           "fields",
                          "-e",           "tcp.srcport",
                          "-e",           "dcerpc.pkt_type",
                          "-e",           "dcerpc.opnum",
                          "-e",           "_ws.malformed",
                          nullptr};
    if (posix_spawnp(&pid_, "tshark", &actions, nullptr, const_cast<char* const*>(argv), environ) !=
        0)
      pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~Capture() { stop(); }

  // Connects to the port until tshark reports the frames of such a connection: then it
  // captures, and every frame sent before has been decoded. False when it never does.
  bool sync() {
    for (int probe = 0; probe < 20 && pid_ > 0; ++probe) {
      auto s = rpc::TcpSocket::Connect("127.0.0.1", port_, std::chrono::milliseconds(1000));
      if (!s.ok()) return false;
      const std::string probePort = std::to_string(s->localPort()) + "\t";
      s->close();
      for (int wait = 0; wait < 50; ++wait) {  // tshark may lag behind on a busy machine
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (Slurp(out_).find(probePort) != std::string::npos) return true;
      }
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) pid_ = -1;
    }
    return false;
  }
  void stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGINT);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
  }
  std::string frames() const { return Slurp(out_); }
  std::string log() const { return Slurp(log_); }

 private:
  std::filesystem::path out_, log_;
  std::uint16_t port_;
  pid_t pid_ = -1;
};

TEST(TsharkCapture, ASessionDecodesAsDceRpcWithNoMalformedFrame) {
  if (Shell("command -v tshark").empty()) GTEST_SKIP() << "tshark is not installed";
  testing_support::TempFolder folder;
  FixedOrvoServer server;
  ASSERT_TRUE(server.listening());
  Capture capture(folder.path(), server.port());
  if (!capture.sync()) GTEST_SKIP() << "tshark cannot capture on lo here: " << capture.log();

  OrvoClientStub api;
  ASSERT_TRUE(api.bind(server.serverName()).ok());
  auto params = std::make_unique<ParametersRecord>();
  ASSERT_TRUE(api.getParameters(*params).ok());  // op 2, reply in 8 fragments
  ItemLookupRequest req{};
  req.key = -1;
  ItemRecord item{};
  ASSERT_TRUE(api.itemLookup(req, item).ok());  // op 0
  auto sale = std::make_unique<TransactionRecord>();
  FillPattern(*sale, 5);
  std::int32_t result = 0;
  ASSERT_TRUE(api.commitSale(*sale, result).ok());  // op 9, request in 6 fragments
  rpc::RpcClient raw(rpc::TcpEndpoint{"127.0.0.1", server.port()}, kOrvoInterface);
  Bytes out;
  EXPECT_EQ(raw.call(kOperationCount, {}, out).rpcStatus(), rpc::kProcnumOutOfRange);  // a fault
  ASSERT_TRUE(capture.sync());
  capture.stop();

  std::set<std::string> types, opnums;
  int malformed = 0;
  std::istringstream lines(capture.frames());
  for (std::string line; std::getline(lines, line);) {
    std::istringstream cols(line);
    std::string port, type, opnum, bad;
    std::getline(cols, port, '\t');
    std::getline(cols, type, '\t');
    std::getline(cols, opnum, '\t');
    std::getline(cols, bad, '\t');
    for (std::istringstream t(type); std::getline(t, type, ',');) types.insert(type);
    for (std::istringstream o(opnum); std::getline(o, opnum, ',');) opnums.insert(opnum);
    if (!bad.empty()) ++malformed;
  }
  EXPECT_EQ(malformed, 0) << capture.frames();
  for (const char* t : {"0", "2", "3", "11", "12"}) EXPECT_TRUE(types.count(t)) << "PDU type " << t;
  const std::string unknown = std::to_string(kOperationCount);
  for (const std::string o : {"0", "2", "9", unknown.c_str()}) {
    EXPECT_TRUE(opnums.count(o)) << "opnum " << o;
  }
}

}  // namespace
}  // namespace orvo
