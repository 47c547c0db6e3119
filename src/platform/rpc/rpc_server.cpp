// The RPC server: listener, one thread per connection, and a clean stop.
#include "platform/rpc/rpc_server.h"

#include "platform/rpc/pdu_stream.h"
#include "platform/rpc/server_association.h"

namespace orvo::rpc {

struct RpcServer::Connection {
  TcpSocket socket;
  std::thread thread;
  std::atomic<bool> done{false};
};

RpcServer::RpcServer(RpcServerOptions options) : options_(options) {
  if (options_.maxFragment < kMinFragment) options_.maxFragment = kMinFragment;
}

RpcServer::~RpcServer() { stop(); }

void RpcServer::addInterface(RpcInterface iface) { interfaces_.push_back(std::move(iface)); }

Result<std::uint16_t> RpcServer::listen(const std::string& host, std::uint16_t port) {
  if (acceptThread_.joinable()) return Status::Invalid("server already listening");
  auto l = TcpListener::Listen(host, port);
  if (!l.ok()) return l.status();
  listener_ = std::move(l.value());
  port_ = listener_.port();
  stopping_ = false;
  acceptThread_ = std::thread([this] { acceptLoop(); });
  return port_;
}

void RpcServer::stop() {
  stopping_ = true;
  listener_.wake();
  if (acceptThread_.joinable()) acceptThread_.join();
  std::list<std::unique_ptr<Connection>> conns;
  {
    std::lock_guard lock(mu_);
    for (auto& c : connections_) c->socket.shutdown();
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

void RpcServer::acceptLoop() {
  while (!stopping_) {
    auto sock = listener_.accept();
    if (!sock.ok()) {  // out of descriptors and the like: wait a little and go on
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      continue;
    }
    if (!sock->valid() || stopping_) break;
    std::lock_guard lock(mu_);
    reapFinished();
    if (connections_.size() >= options_.maxConnections) continue;  // closes the socket
    auto c = std::make_unique<Connection>();
    c->socket = std::move(sock.value());
    Connection& ref = *c;
    connections_.push_back(std::move(c));
    ref.thread = std::thread([this, &ref] { serve(ref); });
  }
}

void RpcServer::serve(Connection& c) {
  ServerAssociation assoc(interfaces_, options_, nextGroup_++, std::to_string(port_),
                          c.socket.peerName());
  std::vector<Bytes> out;
  std::vector<ByteSpan> parts;
  for (bool open = true; open && !stopping_;) {
    PduRead rd =
        ReadPdu(c.socket, assoc.maxReceive(), std::chrono::milliseconds(0), options_.pduTimeout);
    out.clear();
    if (rd.outcome == PduRead::kOk) {
      open = assoc.onPdu(rd.header, rd.pdu, out);
    } else {
      if (rd.outcome == PduRead::kTooLong) assoc.onTooLong(rd.header, out);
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
