// The server side of the runtime: a TCP listener with one thread per connection. Each
// connection binds once (bind_ack / bind_nak), may add contexts with alter_context, and
// sends calls that are joined from their fragments, dispatched by opnum to the interface's
// handler, and answered with response fragments or a fault PDU.
//
// A connection speaks TLS (its first byte opens a TLS handshake) or plain DCE/RPC. TLS needs
// a client certificate of the server's CA that the admit hook accepts; plain is taken only
// from the trusted address blocks (loopback too only when named). Set-up (handshake and bind)
// has a deadline, each PDU must arrive whole within its own from its first byte, a bound
// association that stays silent is closed, each peer address and each till certificate may
// hold only so many connections, and when the server is full a connection still setting up,
// or else the one longest without a completed call, gives way to a new one: nobody can use up
// the server's connections.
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
#include "platform/rpc/ip_address.h"
#include "platform/rpc/pdu.h"
#include "platform/rpc/tcp_socket.h"
#include "platform/rpc/uuid.h"

namespace orvo::rpc {

struct RpcCall {
  std::uint16_t opnum = 0;
  ByteSpan stub;              // the joined [in] stub
  std::string_view peer;      // "address:port" of the client
  std::string_view tillName;  // the enrolled till's name on a TLS link; empty on a plain one
};

// The peer of a TLS connection, for the admit hook.
struct TlsPeer {
  std::string_view address;      // "address:port"
  std::string_view commonName;   // from its certificate
  std::string_view fingerprint;  // SHA-256 of its certificate, hex
};

// Runs one call on the connection's thread (calls of different connections run at the same
// time). Return Ok with the [out] stub in `stubOut`, or Status::Rpc(faultStatus) to answer
// with a fault (kFaultBadStubData when the stub does not decode). Any other failure is
// answered with the fault status RPC_S_CALL_FAILED.
using RpcHandler = std::function<Status(const RpcCall& call, Bytes& stubOut)>;

// A call whose request comes in several fragments, taken piece by piece as they arrive, so
// that its record is decoded from the fragments themselves rather than from a joined copy.
class RpcIncomingCall {
 public:
  virtual ~RpcIncomingCall() = default;
  // The next bytes of the [in] stub, in order; false when the stub cannot be the call's (no
  // more pieces come, and finish() answers with its failure).
  virtual bool add(ByteSpan piece) = 0;
  // After the last fragment: runs the call, as RpcHandler does (`call.stub` is empty).
  virtual Status finish(const RpcCall& call, Bytes& stubOut) = 0;
};

struct RpcInterface {
  SyntaxId id;
  std::uint16_t operationCount = 0;  // opnums 0 .. count − 1; others get nca_s_op_rng_error
  RpcHandler handler;
  // Optional: for an opnum whose request arrives in fragments, what takes them (nullptr:
  // the fragments are joined and given to `handler`).
  std::function<std::unique_ptr<RpcIncomingCall>(std::uint16_t opnum)> incoming;
};

struct RpcServerOptions {
  std::uint16_t maxFragment = kTcpFragment;  // the transport limit offered in bind_ack
  std::size_t maxCallStub = 4u << 20;        // a longer request is a protocol error
  std::size_t maxConnections = 1024;
  // Once a PDU has begun, the rest must follow within this time (a stalled peer is closed).
  std::chrono::milliseconds pduTimeout{30000};
  // From accept to a bound association (TLS handshake included).
  std::chrono::milliseconds setupTimeout{10000};
  // A bound association with no call for this long is closed (the client connects again).
  std::chrono::milliseconds idleTimeout{15 * 60 * 1000};
  std::size_t maxPerAddress = 32;  // connections open at once from one peer address
  // Connections open at once with one till certificate (a copied till folder used from many
  // addresses); the till's connection longest without a completed call gives way to its new one.
  std::size_t maxPerTill = 4;
  // TLS: the server's context (nullptr: plain only). `admit` decides on a verified peer
  // certificate (Ok, or the reason it is refused); unset admits every certificate of the CA.
  std::shared_ptr<const tls::TlsContext> tls;
  std::function<Status(const TlsPeer&)> admit;
  std::vector<AddressBlock> plainAllowed;  // the only ones that may speak plain (LoopbackBlocks)
  std::function<void(const std::string&)> log;  // one line per refusal or closed connection
};

// `options` with plain connections taken from this computer as well (loopback named).
inline RpcServerOptions PlainOnLoopback(RpcServerOptions options = {}) {
  for (const AddressBlock& b : LoopbackBlocks()) options.plainAllowed.push_back(b);
  return options;
}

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
  // Closes at once every connection of an enrolled till for which `which` says yes; returns
  // how many.
  std::size_t closeTillConnections(const std::function<bool(std::string_view tillName)>& which);
  // New connections shake hands with `tls` from now on (a renewed server certificate); those
  // open keep theirs.
  void replaceTls(std::shared_ptr<const tls::TlsContext> tls);

 private:
  struct Connection;
  void acceptLoop();
  void serve(Connection& c);
  // TLS or plain as the peer chose and the rules allow; false when the connection must go.
  bool setUp(Connection& c, std::chrono::steady_clock::time_point deadline);
  void reapFinished();
  bool makeRoom(const IpAddress& address);
  // Under mu_: closes `c` to make room, with the reason in the log.
  void evict(Connection& c, const std::string& why);
  void log(const std::string& line);

  RpcServerOptions options_;
  std::vector<RpcInterface> interfaces_;
  TcpListener listener_;
  std::uint16_t port_ = 0;
  std::thread acceptThread_;
  std::atomic<bool> stopping_{false};
  std::atomic<std::uint32_t> nextGroup_{0x1000};
  std::mutex mu_;
  std::list<std::unique_ptr<Connection>> connections_;
  std::size_t refusedOverLimit_ = 0;
  std::mutex tlsMu_;  // guards options_.tls, which replaceTls() changes
  // A flood must not flood the log: at most so many lines a second, then a count.
  std::mutex logMu_;
  std::chrono::steady_clock::time_point logSecond_{};
  std::size_t logLines_ = 0, logHeld_ = 0;
};

}  // namespace orvo::rpc
