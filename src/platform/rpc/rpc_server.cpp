// The RPC server: listener, one thread per connection, connection limits and a clean stop.
#include "platform/rpc/rpc_server.h"

#include <algorithm>

#include "platform/rpc/pdu_stream.h"
#include "platform/rpc/server_association.h"
#include "platform/tls/tls_channel.h"

namespace orvo::rpc {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::uint8_t kTlsHandshakeRecord = 0x16;  // first byte of a TLS ClientHello
constexpr int kListenBacklog = 4096;                // a burst of connects must not be dropped

// Time left, rounded up and at least 1 ms. ReadPdu() takes 0 as no limit, so a deadline already
// passed must not yield 0: 0.4 ms left gives 1, and 20 ms overdue gives 1 as well.
std::chrono::milliseconds Until(Clock::time_point deadline) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
  return std::max(left, std::chrono::milliseconds(1));
}

}  // namespace

struct RpcServer::Connection {
  TcpSocket socket;
  std::thread thread;
  IpAddress address;
  std::string peer;         // "address:port"
  std::string tillName;     // set before `bound`
  std::string fingerprint;  // of the till's certificate, under mu_
  Clock::time_point accepted;
  // When its last call was answered (its acceptance until then).
  std::atomic<Clock::rep> lastCall{0};
  std::atomic<bool> bound{false};  // past set-up: no longer the first to be dropped
  bool evicted = false;            // under mu_
  std::atomic<bool> done{false};
};

RpcServer::RpcServer(RpcServerOptions options) : options_(std::move(options)) {
  // RpcClient refuses a bind_ack that offers less than 1432 bytes, so a smaller setting is raised.
  if (options_.maxFragment < kMinFragment) options_.maxFragment = kMinFragment;
}

RpcServer::~RpcServer() { stop(); }

// Takes no lock: connection threads use interfaces_ while serving, hence the rule to add before
// listen().
void RpcServer::addInterface(RpcInterface iface) { interfaces_.push_back(std::move(iface)); }

// Of 70 lines within a second, 50 are written and 20 counted; the count is reported when the next
// line comes after that second. The hook runs under logMu_, and under mu_ too when called from the
// accept loop, so it must not call back into the server's locking methods.
void RpcServer::log(const std::string& line) {
  constexpr std::size_t kLinesPerSecond = 50;
  if (!options_.log) return;
  std::lock_guard lock(logMu_);
  const auto now = Clock::now();
  if (now - logSecond_ >= std::chrono::seconds(1)) {
    if (logHeld_ > 0)
      options_.log(std::to_string(logHeld_) + " more line(s) of refused or closed connections " +
                   "were not logged");
    logSecond_ = now;
    logLines_ = logHeld_ = 0;
  }
  if (logLines_++ < kLinesPerSecond)
    options_.log(line);
  else
    ++logHeld_;
}

Result<std::uint16_t> RpcServer::listen(const std::string& host, std::uint16_t port) {
  // Assigning to a std::thread that is still joinable would end the program. After stop() the
  // thread is joined, so the server can listen again.
  if (acceptThread_.joinable()) return Status::Invalid("server already listening");
  auto l = TcpListener::Listen(host, port, kListenBacklog);
  if (!l.ok()) return l.status();
  listener_ = std::move(l.value());
  port_ = listener_.port();
  // Must be cleared before the thread starts, or after an earlier stop() the accept loop would end
  // at once.
  stopping_ = false;
  acceptThread_ = std::thread([this] { acceptLoop(); });
  return port_;
}

// The order matters: the flag is set before the wake so that the accept loop sees it, and that
// thread is joined before the list is emptied so that no connection is added afterwards. A second
// call finds nothing to join. It must not be called from a handler, whose thread would then be
// joining itself.
void RpcServer::stop() {
  stopping_ = true;
  listener_.wake();
  if (acceptThread_.joinable()) acceptThread_.join();
  std::list<std::unique_ptr<Connection>> conns;
  {
    std::lock_guard lock(mu_);
    for (auto& c : connections_) c->socket.shutdown();
    // Moved out so that the joins below run without mu_: a connection thread may need that lock in
    // setUp() to finish.
    conns.swap(connections_);
  }
  for (auto& c : conns)
    if (c->thread.joinable()) c->thread.join();
  listener_.close();
}

std::size_t RpcServer::connectionCount() {
  std::lock_guard lock(mu_);
  reapFinished();
  return connections_.size();
}

// `which` runs with mu_ held, so it must not call connectionCount() or stop(). The sockets are
// merely shut down; the threads then end by themselves and are reaped later. Plain connections
// have an empty name and are passed over.
std::size_t RpcServer::closeTillConnections(
    const std::function<bool(std::string_view tillName)>& which) {
  std::lock_guard lock(mu_);
  std::size_t n = 0;
  for (auto& c : connections_) {
    if (c->done || c->tillName.empty() || !which(c->tillName)) continue;
    c->socket.shutdown();
    ++n;
  }
  return n;
}

// The caller holds mu_. Joining under the lock is short: `done` is the last thing serve() sets,
// and the thread takes no lock after it.
void RpcServer::reapFinished() {
  for (auto it = connections_.begin(); it != connections_.end();) {
    if ((*it)->done) {
      (*it)->thread.join();
      it = connections_.erase(it);
    } else {
      ++it;
    }
  }
}

void RpcServer::evict(Connection& c, const std::string& why) {
  c.socket.shutdown();
  c.evicted = true;
  log("closed the connection from " + c.peer + ": " + why);
}

// Called with mu_ held. At the global limit the connection longest without a completed call
// (one still setting up counts from its acceptance) gives way: a till sets up in milliseconds
// and calls, and connects again at its next call if it was the one, so only connections that
// hold a place without using it are dropped, and a flood of silent, half-done or trickling
// connections cannot keep enrolled tills out.
bool RpcServer::makeRoom(const IpAddress& address) {
  std::size_t fromAddress = 0;
  Connection* longestQuiet = nullptr;
  for (auto& c : connections_) {
    if (c->done) continue;
    if (c->address == address) ++fromAddress;
    if (!c->evicted && (!longestQuiet || c->lastCall < longestQuiet->lastCall))
      longestQuiet = c.get();
  }
  if (fromAddress >= options_.maxPerAddress) return false;
  if (connections_.size() < options_.maxConnections) return true;
  if (!longestQuiet) return false;
  evict(*longestQuiet, longestQuiet->bound ? "the longest without a completed call at the limit"
                                           : "still setting up at the limit");
  return true;
}

void RpcServer::acceptLoop() {
  while (!stopping_) {
    auto sock = listener_.accept();
    if (!sock.ok()) {  // out of descriptors and the like: wait a little and go on
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      continue;
    }
    if (!sock->valid() || stopping_) break;
    auto address = sock->peerAddress();
    if (!address) continue;  // gone already
    std::lock_guard lock(mu_);
    reapFinished();
    if (!makeRoom(*address)) {
      // One line for the first refusal and then one per hundred: a flood must not fill the log.
      if (refusedOverLimit_++ % 100 == 0)
        log("refused a connection from " + address->text() + ": too many connections (" +
            std::to_string(refusedOverLimit_) + " refused so far)");
      continue;  // closes the socket
    }
    auto c = std::make_unique<Connection>();
    c->socket = std::move(sock.value());
    c->socket.setKeepAlive();
    c->address = *address;
    c->peer = c->socket.peerName();
    c->accepted = Clock::now();
    c->lastCall = c->accepted.time_since_epoch().count();
    Connection& ref = *c;
    try {
      ref.thread = std::thread([this, &ref] { serve(ref); });
    } catch (const std::system_error&) {
      log("refused a connection from " + ref.peer + ": no thread for it");
      continue;
    }
    connections_.push_back(std::move(c));
  }
}

bool RpcServer::setUp(Connection& c, Clock::time_point deadline) {
  auto first = c.socket.peekFirstByte(deadline);
  if (!first.ok()) {
    if (first.status().message() == "timeout")
      log("closed the connection from " + c.peer + ": nothing sent within the set-up time");
    return false;
  }
  if (*first != kTlsHandshakeRecord) {
    // Not even loopback unless named: any local user could otherwise read every PIN.
    const bool allowed = std::any_of(options_.plainAllowed.begin(), options_.plainAllowed.end(),
                                     [&](const AddressBlock& b) { return b.contains(c.address); });
    if (!allowed)
      log("refused a plain connection from " + c.peer +
          ": only TLS with a till certificate is taken from this address (see --allow-plain)");
    return allowed;
  }
  std::shared_ptr<const tls::TlsContext> context;
  {
    std::lock_guard lock(tlsMu_);
    context = options_.tls;
  }
  if (!context) {
    log("refused a TLS connection from " + c.peer + ": this server has no certificate");
    return false;
  }
  if (Status s = c.socket.startTls(context, deadline); !s.ok()) {
    const std::string why = s.message() == "timeout"  ? "TLS handshake not finished in time"
                            : s.message() == "closed" ? "closed during the TLS handshake"
                                                      : s.message();
    log("refused a TLS connection from " + c.peer + ": " + why);
    return false;
  }
  const tls::PeerCertificate& cert = *c.socket.peerCertificate();
  if (options_.admit) {
    if (Status s = options_.admit(TlsPeer{c.peer, cert.commonName, cert.fingerprint}); !s.ok()) {
      log("refused the till \"" + cert.commonName + "\" from " + c.peer + ": " + s.message());
      return false;
    }
  }
  std::lock_guard lock(mu_);  // closeTillConnections() reads it
  c.tillName = cert.commonName;
  c.fingerprint = cert.fingerprint;
  // One till's certificate holds a few connections at most: its quietest gives way.
  std::size_t sameTill = 0;
  Connection* quietest = nullptr;
  for (auto& other : connections_) {
    if (other.get() == &c || other->done || other->evicted || other->fingerprint != c.fingerprint)
      continue;
    ++sameTill;
    if (!quietest || other->lastCall < quietest->lastCall) quietest = other.get();
  }
  if (quietest && sameTill >= options_.maxPerTill)
    evict(*quietest, "till \"" + c.tillName + "\" has " + std::to_string(sameTill + 1) +
                         " connections; its longest without a completed call gives way");
  return true;
}

void RpcServer::replaceTls(std::shared_ptr<const tls::TlsContext> tls) {
  std::lock_guard lock(tlsMu_);
  options_.tls = std::move(tls);
}

void RpcServer::serve(Connection& c) {
  const Clock::time_point deadline = c.accepted + options_.setupTimeout;
  if (!setUp(c, deadline)) {
    c.socket.shutdown();
    c.done = true;
    return;
  }
  ServerAssociation assoc(interfaces_, options_, nextGroup_++, std::to_string(port_), c.peer,
                          c.tillName);
  std::vector<Bytes> out;
  std::vector<ByteSpan> parts;
  for (bool open = true; open && !stopping_;) {
    const bool bound = assoc.bound();
    PduRead rd =
        ReadPdu(c.socket, assoc.maxReceive(), bound ? options_.idleTimeout : Until(deadline),
                bound ? options_.pduTimeout : std::min(options_.pduTimeout, Until(deadline)));
    out.clear();
    if (rd.outcome == PduRead::kOk) {
      open = assoc.onPdu(rd.header, rd.pdu, out);
      if (assoc.bound()) c.bound = true;
      // A call's last fragment is answered at once: a completed call.
      if (rd.header.type == PduType::kRequest && !out.empty())
        c.lastCall = Clock::now().time_since_epoch().count();
    } else {
      if (rd.outcome == PduRead::kTooLong) assoc.onTooLong(rd.header, out);
      if (rd.outcome == PduRead::kTimeout)
        log("closed the connection from " + c.peer +
            (!bound     ? ": not bound within the set-up time"
             : rd.begun ? ": a PDU not sent whole in time"
                        : ": idle beyond the limit"));
      open = false;
    }
    // Whatever answers this PDU goes out in one gathered write.
    parts.clear();
    for (const Bytes& pdu : out)
      if (!pdu.empty()) parts.push_back(pdu);
    if (!parts.empty() && !c.socket.writeAll(std::span<const ByteSpan>(parts)).ok()) open = false;
  }
  c.socket.shutdown();
  c.done = true;
}

}  // namespace orvo::rpc
