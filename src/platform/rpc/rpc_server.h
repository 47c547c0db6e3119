// The server side of the runtime: a TCP listener with one thread per connection. Each
// connection binds once (bind_ack / bind_nak), may add contexts with alter_context, and
// sends calls that are joined from their fragments, dispatched by opnum to the interface's
// handler, and answered with response fragments or a fault PDU.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/coding.h"
#include "platform/base/status.h"
#include "platform/rpc/pdu.h"
#include "platform/rpc/tcp_socket.h"
#include "platform/rpc/uuid.h"

namespace orvo::rpc {

struct RpcCall {
  std::uint16_t opnum = 0;
  ByteSpan stub;          // the joined [in] stub
  std::string_view peer;  // "address:port" of the client
};

// Runs one call on the connection's thread (calls of different connections run at the same
// time). Return Ok with the [out] stub in `stubOut`, or Status::Rpc(faultStatus) to answer
// with a fault (kFaultBadStubData when the stub does not decode). Any other failure is
// answered with the fault status RPC_S_CALL_FAILED.
using RpcHandler = std::function<Status(const RpcCall& call, Bytes& stubOut)>;

struct RpcInterface {
  SyntaxId id;
  std::uint16_t operationCount = 0;  // opnums 0 .. count − 1; others get nca_s_op_rng_error
  RpcHandler handler;
};

struct RpcServerOptions {
  std::uint16_t maxFragment = kTcpFragment;  // the transport limit offered in bind_ack
  std::size_t maxCallStub = 4u << 20;        // a longer request is a protocol error
  std::size_t maxConnections = 1024;
  // Once a PDU has begun, the rest must follow within this time (a stalled peer is closed).
  std::chrono::milliseconds pduTimeout{30000};
};

class RpcServer {
 public:
  explicit RpcServer(RpcServerOptions options = {});
  ~RpcServer();  // stops
  RpcServer(const RpcServer&) = delete;
  RpcServer& operator=(const RpcServer&) = delete;

  // Adds an interface; call before listen().
  void addInterface(RpcInterface iface);
  // Starts listening (port 0 picks a free port) and returns the bound port.
  Result<std::uint16_t> listen(const std::string& host, std::uint16_t port);
  // Closes the listener and every connection, and waits for their threads.
  void stop();
  std::uint16_t port() const { return port_; }
  std::size_t connectionCount();

 private:
  struct Connection;
  void acceptLoop();
  void serve(Connection& c);
  void reapFinished();

  RpcServerOptions options_;
  std::vector<RpcInterface> interfaces_;
  TcpListener listener_;
  std::uint16_t port_ = 0;
  std::thread acceptThread_;
  std::atomic<bool> stopping_{false};
  std::atomic<std::uint32_t> nextGroup_{0x1000};
  std::mutex mu_;
  std::list<std::unique_ptr<Connection>> connections_;
};

}  // namespace orvo::rpc
